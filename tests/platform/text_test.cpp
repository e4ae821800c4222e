// Text drawing (alignment, colours, fonts, the pen afterwards) and the line editor.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "platform/kit_state.h"
#include "platform/test_hooks.h"

namespace {

struct Box {
  int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
  bool empty() const { return maxX < 0; }
};

// The box of the pixels of colour c on page 0; fails if any pixel is neither c nor other.
Box PixelsOf(Color c, Color other) {
  Box b;
  for (int y = 0; y <= WindowMaxY(); ++y) {
    for (int x = 0; x <= WindowMaxX(); ++x) {
      const Color v = testhooks::PageValue(0, x, y);
      if (v == c) {
        b.minX = std::min(b.minX, x), b.maxX = std::max(b.maxX, x);
        b.minY = std::min(b.minY, y), b.maxY = std::max(b.maxY, y);
      } else if (v != other) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << v;
        return b;
      }
    }
  }
  return b;
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testhooks::EnterTestMode();
    OpenGraphWindow(3, 4, "TEXT");
    // A page that is not the background colour shows whether text paints a background box.
    back = ColorFromRGB(0, 0, 0);
    paper = ColorFromRGB(0, 0, 255);
    ink = ColorFromRGB(255, 255, 0);
    SetFillBrush(1, paper);
    FillBox(0, 0, WindowMaxX(), WindowMaxY());
    SetDrawColor(ink);
  }
  Color back = 0, paper = 0, ink = 0;
};

TEST_F(TextTest, NineAlignmentsAroundTheAnchor) {
  const int ax = 320, ay = 240;
  for (int h = 0; h < 3; ++h) {
    for (int v = 0; v < 3; ++v) {
      SCOPED_TRACE(::testing::Message() << "horizontal " << h << " vertical " << v);
      FillBox(0, 0, WindowMaxX(), WindowMaxY());
      SetTextAlignment(h, v);
      DrawTextAt(ax, ay, "HHHH");
      const Box b = PixelsOf(ink, paper);
      ASSERT_FALSE(b.empty());
      const int width = kit::TextWidth("HHHH");
      EXPECT_GT(b.maxX - b.minX, width / 2);
      if (h == 0) {
        EXPECT_TRUE(b.minX >= ax && b.minX <= ax + 3) << b.minX;
      }
      if (h == 1) {
        EXPECT_NEAR((b.minX + b.maxX) / 2.0, ax, 2.0);
      }
      if (h == 2) {
        EXPECT_TRUE(b.maxX < ax && b.maxX >= ax - 3) << b.maxX;
      }
      if (v == 0) {
        EXPECT_TRUE(b.minY >= ay && b.minY <= ay + 6) << b.minY;
      }
      if (v == 1) {
        EXPECT_TRUE(b.maxY < ay && b.maxY >= ay - 8) << b.maxY;
      }
      if (v == 2) {
        EXPECT_EQ(b.maxY, ay - 1) << "H stands on the baseline";
      }
    }
  }
}

TEST_F(TextTest, PenFollowsTheText) {
  DrawTextAt(10, 20, "Lungime(50.00) = ");
  EXPECT_EQ(kit::state.penX, 10 + kit::TextWidth("Lungime(50.00) = "));
  EXPECT_EQ(kit::state.penY, 20);
  const Box b = PixelsOf(ink, paper);
  EXPECT_LT(b.maxX, kit::state.penX);
  SetTextAlignment(2, 0);
  DrawTextAt(300, 50, "ab");
  EXPECT_EQ(kit::state.penX, 300) << "right-aligned text ends at the anchor";
}

TEST_F(TextTest, FontSlotsAndSizes) {
  auto render = [&](int slot, int size, const std::string& text) {
    FillBox(0, 0, WindowMaxX(), WindowMaxY());
    SelectTextFont(slot, 0, size);
    DrawTextAt(5, 5, text);
    return testhooks::ReadPage(0).rgb;
  };
  EXPECT_EQ(render(0, 2, "Ag"), render(0, 16, "Ag")) << "size 2 means 16 pixels";
  EXPECT_NE(render(0, 3, "Ag"), render(0, 16, "Ag"));
  EXPECT_EQ(render(1, 16, "Ag"), render(0, 16, "Ag")) << "unknown slots fall back to slot 0";
  SelectTextFont(0, 0, 16);
  const int monoWidth = kit::TextWidth("iiii");
  SelectTextFont(3, 0, 16);
  EXPECT_LT(kit::TextWidth("iiii"), monoWidth) << "slot 3 is proportional";
  render(3, 16, "Ag");
  PixelsOf(ink, paper);  // no anti-aliased in-between colours
  // Text far outside the page is clipped, not written elsewhere.
  SelectTextFont(0, 0, 16);
  FillBox(0, 0, WindowMaxX(), WindowMaxY());
  for (auto [x, y] : {std::pair{-30000, 5}, {630, 470}, {5, 32000}, {-5, -5}})
    DrawTextAt(x, y, "WWW");
  const Box b = PixelsOf(ink, paper);
  EXPECT_GE(b.minX, 0);
  EXPECT_LE(b.maxX, WindowMaxX());
}

// Anchors at the ends of the int range, in every alignment: nothing reaches the page, and no
// position computed from the anchor overflows on the way (the sanitizer build checks that).
TEST_F(TextTest, AnchorsAtTheEndsOfTheIntRangeDrawNothing) {
  const std::pair<int, int> anchors[] = {
      {INT_MIN, 5}, {INT_MAX, 5},       {5, INT_MIN},
      {5, INT_MAX}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX},
  };
  for (int h = 0; h < 3; ++h) {
    for (int v = 0; v < 3; ++v) {
      SetTextAlignment(h, v);
      for (auto [x, y] : anchors) DrawTextAt(x, y, "WWW");
    }
  }
  EXPECT_TRUE(PixelsOf(ink, paper).empty());
}

struct LineCase {
  const char* name;
  std::vector<int> keys;
  int maxLength;
  std::string text;
  std::vector<int> left;  // codes still in the ring afterwards
};

TEST_F(TextTest, ReadLineInWindowEditing) {
  const LineCase cases[] = {
      {"Enter ends", {'1', '2', '0', 13, 'x'}, 6, "120", {'x'}},
      {"Backspace removes the last character", {'a', 'b', 8, 'c', 13}, 6, "ac", {}},
      {"Backspace on nothing", {8, 8, 'a', 13}, 6, "a", {}},
      {"at the maximum length more characters are refused",
       {'1', '2', '3', '4', '5', '6', '7', 13, 'x'},
       6,
       "123456",
       {'x'}},
      {"at the maximum length Backspace still edits",
       {'1', '2', '3', '4', '5', '6', 8, '9', 13},
       6,
       "123459",
       {}},
      {"extended keys are read and ignored", {'a', 0, 72, 0, 83, 'b', 13}, 6, "ab", {}},
      {"Esc and control codes are ignored", {27, 'a', 9, 1, 13}, 6, "a", {}},
      {"Latin-1 characters count", {233, 13}, 6, "\xE9", {}},
      {"maximum 0 takes no character but waits for Enter", {'a', 13, 'b'}, 0, "", {'b'}},
  };
  for (const LineCase& c : cases) {
    testhooks::ClearInput();
    testhooks::InjectKeyCodes(c.keys);
    std::string text = "old";
    ReadLineInWindow(text, c.maxLength);
    EXPECT_EQ(text, c.text) << c.name;
    std::vector<int> left;
    while (KeyWaiting()) left.push_back(NextKey());
    EXPECT_EQ(left, c.left) << c.name;
  }
}

// The echo continues the prompt exactly as if prompt and answer had been drawn as one text, and a
// Backspace restores the background colour where its character was.
TEST_F(TextTest, ReadLineEchoPixels) {
  auto drawn = [&](const std::string& text) {
    FillBox(0, 0, WindowMaxX(), WindowMaxY());
    DrawTextAt(100, 100, text);
    return testhooks::ReadPage(0).rgb;
  };
  const auto expected = drawn("P: 12");
  FillBox(0, 0, WindowMaxX(), WindowMaxY());
  DrawTextAt(100, 100, "P: ");
  testhooks::InjectKeyCodes({'1', '2', 13});
  std::string text;
  ReadLineInWindow(text, 6);
  EXPECT_EQ(testhooks::ReadPage(0).rgb, expected);

  FillBox(0, 0, WindowMaxX(), WindowMaxY());
  DrawTextAt(100, 100, "P: ");
  const int penAfterPrompt = kit::state.penX;
  testhooks::InjectKeyCodes({'1', 'W', 8, 13});
  ReadLineInWindow(text, 6);
  EXPECT_EQ(text, "1");
  EXPECT_EQ(kit::state.penX, penAfterPrompt + kit::TextWidth("1"));
  // Where "W" was: its pixels are now the background colour, nothing of it in the ink.
  const int wLeft = penAfterPrompt + kit::TextWidth("1");
  int erased = 0;
  for (int y = 100; y < 120; ++y) {
    for (int x = wLeft; x < wLeft + kit::TextWidth("W"); ++x) {
      EXPECT_NE(testhooks::PageValue(0, x, y), ink) << x << "," << y;
      erased += testhooks::PageValue(0, x, y) == back;
    }
  }
  EXPECT_GT(erased, 10);
}

}  // namespace
