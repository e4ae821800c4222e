// The boiling bubbles driven headless: the first frame, growth, rebirth, erasing by redrawing on
// the shown page, and the end on any key.
#include "fluids/boiling_bubbles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "platform/fp_env.h"
#include "platform/graph.h"
#include "platform/runtime.h"
#include "platform/test_hooks.h"
#include "tests/support/random_input.h"

namespace {

using boiling_bubbles::Bubble;
using boiling_bubbles::State;

class BoilingBubbles : public testing::Test {
 protected:
  void SetUp() override {
    testhooks::EnterTestMode();
    boiling_bubbles::Setup(*s);
    SeedRandom(3);
    EnableFloatTraps();
  }
  void TearDown() override {
    MaskFloatTraps();
    testhooks::ClearInput();
    CloseGraphWindow();
  }
  // Every bubble just born, of size 1, 12 pixels apart along the bottom row.
  void LineUp() {
    for (int i = 0; i < boiling_bubbles::kBubbleCount; ++i)
      s->bubbles[i] = Bubble{100 + 12 * i, 599, 1, 0, 0};
  }
  static Color At(int x, int y) { return testhooks::PageValue(0, x, y); }
  std::unique_ptr<State> s = std::make_unique<State>();
};

TEST_F(BoilingBubbles, StartOnTheBottomRowAtRest) {
  for (const Bubble& b : s->bubbles) {
    EXPECT_GE(b.x, 0);
    EXPECT_LE(b.x, 798);
    EXPECT_EQ(b.y, 599);
    EXPECT_GE(b.size, 1);
    EXPECT_LE(b.size, 25);
    EXPECT_EQ(b.speed, 0);
    EXPECT_EQ(b.radius, 0);
  }
  // Rebirth draws x first, then the size.
  SeedRandom(9);
  const int x = RandomBelow(799), size = RandomBelow(25) + 1;
  SeedRandom(9);
  Bubble b{5, -20, 3, 7.5, 2.5};
  boiling_bubbles::BubbleRebirth(b);
  EXPECT_EQ(b.x, x);
  EXPECT_EQ(b.size, size);
  EXPECT_EQ(b.y, 599);
  EXPECT_EQ(b.speed, 0);
  EXPECT_EQ(b.radius, 0);
}

// Size 25 moves to rnd(597.25) = 597 with radius rnd(1.25) = 1; size 10 to rnd(598.3) = 598 with
// radius rnd(0.5) = 0, a single pixel. Everything is drawn on page 0, which is also shown.
TEST_F(BoilingBubbles, FirstFrameRisesAndGrowsOneStep) {
  LineUp();
  s->bubbles[0] = Bubble{200, 599, 25, 0, 0};
  s->bubbles[1] = Bubble{300, 599, 10, 0, 0};
  ASSERT_TRUE(boiling_bubbles::Frame(*s));
  EXPECT_EQ(s->bubbles[0].y, 597);
  EXPECT_EQ(s->bubbles[1].y, 598);
  EXPECT_DOUBLE_EQ(s->bubbles[0].speed, 1.75);
  EXPECT_EQ(testhooks::DrawPageIndex(), 0);
  EXPECT_EQ(testhooks::ShownPageIndex(), 0);
  EXPECT_EQ(At(201, 597), 15u);
  EXPECT_EQ(At(200, 597), 0u);
  EXPECT_EQ(At(300, 598), 15u);
  EXPECT_EQ(At(300, 599), 0u);  // the radius-0 start circle, erased
}

// Growth stops once the radius is no longer below the size, so some sizes overshoot to 1.05 size.
TEST_F(BoilingBubbles, GrowthTakes20FramesOr21WithTheOvershoot) {
  const std::set<int> overshoot = {3, 6, 7, 12, 14, 17, 19, 23, 24};
  for (int size = 1; size <= 25; ++size) {
    SCOPED_TRACE(size);
    Bubble b{400, 599, size, 0, 0};
    int frames = 0;
    for (int f = 1; f <= 25; ++f) {
      const double before = b.radius;
      boiling_bubbles::BubbleFrame(b);
      if (b.radius != before) frames = f;
    }
    ASSERT_EQ(b.size, size);  // not reborn meanwhile
    const bool over = overshoot.count(size) != 0;
    EXPECT_EQ(frames, over ? 21 : 20);
    EXPECT_NEAR(b.radius, over ? 1.05 * size : size, 1e-9);
  }
}

// A bubble is reborn in the frame its y falls below -10 and is not drawn in that frame.
TEST_F(BoilingBubbles, RebornInThe26thFrameAtSize25AndThe132ndAtSize1) {
  struct Case {
    int size, frame;
  } cases[] = {{25, 26}, {1, 132}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Bubble b{400, 599, c.size, 0, 0};
    for (int f = 1; f < c.frame; ++f) boiling_bubbles::BubbleFrame(b);
    EXPECT_GE(b.y, -10);
    EXPECT_GT(b.speed, 0);
    boiling_bubbles::BubbleFrame(b);
    EXPECT_EQ(b.y, 599);
    EXPECT_EQ(b.speed, 0);
    EXPECT_EQ(b.radius, 0);
    EXPECT_EQ(At(b.x, 599), 0u);  // a radius-0 circle would be this one pixel
  }
}

// y = -10 is still drawn (its circle reaches into the window), y = -11 is reborn.
TEST_F(BoilingBubbles, YMinus10IsDrawnBelowItIsReborn) {
  struct Case {
    double speed;  // before the frame; size 20 adds 1.4
    int y;
    Color at10;  // the circle's lowest pixel, (400, 10)
  } cases[] = {{8.6, -10, 15}, {9.6, 599, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    SetDrawColor(0);
    DrawCircle(400, 10, 0);
    Bubble b{400, 0, 20, c.speed, 20};
    boiling_bubbles::BubbleFrame(b);
    EXPECT_EQ(b.y, c.y);
    EXPECT_EQ(At(400, 10), c.at10);
  }
}

// The page is never cleared: a bubble erases only its own last circle, in black, and so also cuts
// a gap wherever that circle crosses another bubble's.
TEST_F(BoilingBubbles, EraseByRedrawLeavesOnlyTheCurrentCirclesAndCutsGaps) {
  LineUp();
  PlotPixel(5, 5, 15);  // a pixel no bubble passes
  Bubble& a = s->bubbles[0];
  Bubble& b = s->bubbles[1];
  a = Bubble{200, 333, 20, 0, 20};
  b = Bubble{200, 330, 20, 0, 20};
  boiling_bubbles::BubbleFrame(b);  // about (200, 329)
  boiling_bubbles::BubbleFrame(a);  // about (200, 332), across b's circle
  const Bubble bOld = b;
  // a moves to (200, 329) and draws its circle just where b's was; b then erases its old circle
  // and with it a's, but where its new one about (200, 326) crosses.
  ASSERT_TRUE(boiling_bubbles::Frame(*s));
  ASSERT_EQ(a.y, 329);
  // Page 2: every bubble's current circle; page 3: b's old one.
  SelectDrawPage(2);
  SetDrawColor(15);
  for (const Bubble& c : s->bubbles)
    DrawCircle(c.x, c.y, static_cast<int>(std::nearbyint(c.radius)));
  SelectDrawPage(3);
  DrawCircle(bOld.x, bOld.y, 20);
  SelectDrawPage(0);
  int gaps = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      const Color shown = At(x, y);
      if (x == 5 && y == 5) {
        EXPECT_EQ(shown, 15u);
        continue;
      }
      const Color current = testhooks::PageValue(2, x, y);
      if (shown != 0u) {
        ASSERT_EQ(current, 15u) << "left over at " << x << ", " << y;
      } else if (current != 0u) {
        ASSERT_EQ(testhooks::PageValue(3, x, y), 15u)
            << "gap off b's old circle at " << x << ", " << y;
        ++gaps;
      }
    }
  }
  EXPECT_GT(gaps, 0);
}

TEST_F(BoilingBubbles, AnyKeyEndsAtTheEndOfTheFrameAndStaysInTheRing) {
  const std::vector<std::vector<int>> keys = {{'a'}, {27}, {13}, {0, 107}};
  EXPECT_TRUE(boiling_bubbles::Frame(*s));
  for (const auto& k : keys) {
    SCOPED_TRACE(k.back());
    testhooks::ClearInput();
    testhooks::InjectKeyCodes(k);
    const double speed = s->bubbles[0].speed;
    EXPECT_FALSE(boiling_bubbles::Frame(*s));
    EXPECT_NE(s->bubbles[0].speed, speed);  // the frame still ran whole
    EXPECT_TRUE(KeyWaiting());
  }
}

// Thousands of frames with the mouse moving about (which the program ignores): no frame trips the
// traps, and every bubble stays within its bounds.
TEST_F(BoilingBubbles, LongRunStaysInBounds) {
  testsupport::RandomInputPlan plan;
  const int frames =
      testsupport::RunRandomInput(4, 5000, plan, [&] { return boiling_bubbles::Frame(*s); });
  EXPECT_EQ(frames, 5000);
  for (const Bubble& b : s->bubbles) {
    EXPECT_GE(b.y, -10);
    EXPECT_LE(b.y, 599);
    EXPECT_LE(b.radius, 1.05 * b.size + 1e-9);
  }
}

}  // namespace
