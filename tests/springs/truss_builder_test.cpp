// The truss builder driven headless: clicks and the rubber band, the right-button drag, Space, the
// strain with its labels and breaking, the hover ring, the step running and paused, the walls and
// the end; and a long run of random input under the floating-point traps.
#include "springs/truss_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/fp_env.h"
#include "platform/graph.h"
#include "platform/runtime.h"
#include "platform/test_hooks.h"
#include "tests/springs/truss_support.h"
#include "tests/support/random_input.h"

namespace tb = truss_builder;
using truss::TrussLink;
using truss::TrussNode;

namespace {

class TrussBuilderTest : public testing::Test {
 protected:
  void SetUp() override {
    testhooks::EnterTestMode();
    tb::Setup(s);
  }
  void TearDown() override {
    testhooks::ClearInput();
    CloseGraphWindow();
  }

  // One frame with the pointer at (x, y), the buttons held and the key codes queued before it.
  bool Step(int x, int y, int buttons, std::vector<int> keys = {}) {
    testhooks::InjectMouse(x, y, buttons);
    testhooks::InjectKeyCodes(keys);
    return tb::Frame(s);
  }
  // Replaces the bridge with nothing.
  void Empty() { truss::ResetTruss(s.truss); }
  TrussNode& Node(int i) { return s.truss.nodes[i]; }
  Color DrawnPixel(int x, int y) { return testhooks::PageValue(testhooks::DrawPageIndex(), x, y); }

  std::unique_ptr<tb::State> owned = std::make_unique<tb::State>();
  tb::State& s = *owned;
};

TEST_F(TrussBuilderTest, StartsPausedWithTheBridgeAndFlipsPages) {
  EXPECT_EQ(WindowMaxX(), 799);
  EXPECT_EQ(WindowMaxY(), 599);
  EXPECT_EQ(s.running, 0);
  EXPECT_EQ(s.held_node, -1);
  EXPECT_EQ(s.pending_click, 0);
  EXPECT_EQ(s.truss.node_count, 40);
  EXPECT_EQ(UsedLinks(s.truss), 76);
  ASSERT_TRUE(Step(700, 100, 0));
  EXPECT_EQ(testhooks::DrawPageIndex(), 0);
  EXPECT_EQ(testhooks::ShownPageIndex(), 1);
  // The bridge at rest stays put and is drawn white: the top chord of the first cell.
  EXPECT_EQ(Node(0).x, 19.5);
  EXPECT_EQ(Node(39).y, 339.5);
  EXPECT_EQ(DrawnPixel(40, 300), ColorFromRGB(255, 255, 255));
  ASSERT_TRUE(Step(700, 100, 0));
  EXPECT_EQ(testhooks::DrawPageIndex(), 1);
  EXPECT_EQ(testhooks::ShownPageIndex(), 0);
}

TEST_F(TrussBuilderTest, ClickPairsMakeLinksWithARubberBandBetween) {
  const Color grey = ColorFromRGB(168, 168, 168);
  Step(100, 500, 1);
  EXPECT_EQ(s.pending_click, 1);
  Step(300, 500, 0);  // the band follows the pointer from the remembered start
  EXPECT_EQ(DrawnPixel(100, 500), grey);
  EXPECT_EQ(DrawnPixel(200, 500), grey);
  EXPECT_EQ(DrawnPixel(300, 500), grey);
  EXPECT_EQ(s.truss.node_count, 40);
  Step(300, 550, 1);
  EXPECT_EQ(s.pending_click, 0);
  ASSERT_EQ(s.truss.node_count, 42);
  const TrussLink& link = s.truss.links[76];
  EXPECT_EQ(link.free, 0);
  EXPECT_EQ(link.a, 40);
  EXPECT_EQ(link.b, 41);
  EXPECT_EQ(Node(40).x, 100);
  EXPECT_EQ(Node(41).y, 550);
  EXPECT_NE(DrawnPixel(200, 500), grey) << "no band once the pair is done";

  // The left button held: a click every frame, a link every second frame.
  for (int x : {50, 60, 70, 80, 90}) Step(x, 450, 1);
  EXPECT_EQ(UsedLinks(s.truss), 79);
  EXPECT_EQ(s.pending_click, 1);
  EXPECT_EQ(s.truss.links[78].a, 44);
  EXPECT_EQ(Node(45).x, 80);

  // The pending start (90, 450) is exactly 10 pixels from node 45 at (80, 450), so it does not
  // snap: both ends are new nodes, the second on the spot of node 0.
  Step(20, 300, 0);
  Step(20, 300, 1);
  EXPECT_EQ(s.truss.links[79].a, 46);
  EXPECT_EQ(s.truss.links[79].b, 47);
  EXPECT_NEAR(Node(47).x, 20, 1e-9);
  // Held over a node: links from the node nearest the pointer to itself.
  Step(20, 300, 1);
  Step(20, 300, 1);
  EXPECT_EQ(s.truss.links[80].a, 47);
  EXPECT_EQ(s.truss.links[80].b, 47);
  EXPECT_EQ(s.truss.links[80].rest, 0);
}

TEST_F(TrussBuilderTest, SelfLinkNeverMovesAnythingNorStrains) {
  s.running = 1;
  const auto copy = std::make_unique<tb::State>(s);
  tb::State& other = *copy;  // the same bridge without the self link
  Step(20, 300, 1);
  Step(21, 301, 1);
  ASSERT_EQ(s.truss.links[76].a, 0);
  ASSERT_EQ(s.truss.links[76].b, 0);
  for (int i = 0; i < 2; ++i) {
    testhooks::InjectMouse(700, 100, 0);
    tb::Frame(other);
  }
  for (int f = 0; f < 200; ++f) {
    Step(700, 100, 0);
    testhooks::InjectMouse(700, 100, 0);
    tb::Frame(other);
  }
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(Node(i).x, other.truss.nodes[i].x) << i;
    EXPECT_EQ(Node(i).y, other.truss.nodes[i].y) << i;
  }
  EXPECT_GT(Node(0).y, 330) << "the bridge fell meanwhile";
  EXPECT_EQ(s.truss.links[76].free, 0);
  EXPECT_EQ(s.truss.links[76].strain, 0);
}

TEST(TrussLinkStrain, HeldLengthErrorSettlesAtErrorOverNinetyFivePercent) {
  auto t = std::make_unique<truss::Truss>();
  truss::AddTrussNode(*t, 100, 100);
  truss::AddTrussNode(*t, 200, 100);
  truss::AddTrussLink(*t, 0, 1);
  for (double e : {-1.0, 3.0, -19.0}) {
    SCOPED_TRACE(e);
    t->links[0].rest = 100 + e;
    t->links[0].strain = 0;
    tb::LinkStrain(*t, 0);
    EXPECT_DOUBLE_EQ(t->links[0].strain, e);
    for (int i = 0; i < 100; ++i) tb::LinkStrain(*t, 0);
    EXPECT_NEAR(t->links[0].strain, e / 0.95, 1e-12);  // stretched by 1: -1.0526...
  }
}

// A single link from (100, 100) to (200, 100) whose strain after one frame is rest - 100.
TEST_F(TrussBuilderTest, StrainAboveTwoIsLabelledAndAboveTwentyBreaks) {
  const Color yellow = ColorFromRGB(255, 255, 0);
  struct Case {
    double rest;
    const char* label;  // nullptr: none
    bool breaks;
  };
  const Case cases[] = {
      {102, nullptr, false}, {97.65, "-2.35", false}, {102.004, "2.00", false},
      {120, "20.00", false}, {125, "25.00", true},    {79.5, "-20.50", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rest);
    Empty();
    truss::AddTrussNode(s.truss, 100, 100);
    truss::AddTrussNode(s.truss, 200, 100);
    truss::AddTrussLink(s.truss, 0, 1);
    s.truss.links[0].rest = c.rest;
    Step(700, 500, 0);
    const int page = testhooks::DrawPageIndex();
    EXPECT_EQ(DrawnPixel(150, 100), ColorFromRGB(255, c.label ? 0 : 255, c.label ? 0 : 255));
    EXPECT_EQ(s.truss.links[0].free, c.breaks ? 1 : 0);

    // The label: the same text drawn alone on a spare page in the sans font, 16 pixels high,
    // centred on the midpoint with its bottom edge there.
    SelectDrawPage(2);
    ClearWindow();
    SetDrawColor(yellow);
    SelectTextFont(3, 0, 2);
    SetTextAlignment(1, 1);
    if (c.label) DrawTextAt(150, 100, c.label);
    SelectDrawPage(page);
    int yellowPixels = 0;
    for (int y = 60; y < 100; ++y) {
      for (int x = 90; x <= 210; ++x) {
        const bool drawn = testhooks::PageValue(page, x, y) == yellow;
        ASSERT_EQ(drawn, testhooks::PageValue(2, x, y) == yellow) << x << "," << y;
        yellowPixels += drawn;
      }
    }
    EXPECT_EQ(yellowPixels > 20, c.label != nullptr);
  }
}

TEST_F(TrussBuilderTest, BrokenLinkIsGoneNextFrameAndItsSlotIsTakenFirst) {
  // Slot 11 is the diagonal of the third cell, from node 4 at (100, 300) to node 7 at (140, 340).
  s.truss.links[11].strain = 500;  // 0.05 x 500 = 25 after the update
  s.truss.links[5].strain = -500;
  Step(700, 100, 0);
  EXPECT_EQ(DrawnPixel(120, 320), ColorFromRGB(255, 0, 0)) << "drawn red as it breaks";
  EXPECT_EQ(s.truss.links[5].free, 1);
  EXPECT_EQ(s.truss.links[11].free, 1);
  EXPECT_EQ(UsedLinks(s.truss), 74);
  Step(700, 100, 0);
  EXPECT_EQ(DrawnPixel(120, 320), ColorFromRGB(0, 0, 0)) << "gone the frame after";
  for (int slot : {5, 11, 76}) {
    Step(300 + 3 * slot, 500, 1);
    Step(350 + 3 * slot, 520, 1);
    const TrussLink& l = s.truss.links[slot];
    EXPECT_EQ(l.free, 0) << slot;
    EXPECT_EQ(l.a, s.truss.node_count - 2) << slot;
    EXPECT_NEAR(l.strain, 0, 1e-12) << slot << ": nothing of the broken link's strain";
    EXPECT_DOUBLE_EQ(l.rest, std::hypot(50, 20)) << slot;
  }
}

TEST_F(TrussBuilderTest, HoverRingTakesTheLastSegmentsColour) {
  struct Case {
    const char* name;
    bool bridge;
    double lastStrain;  // of slot 75, the bridge's last link
    Color ring;
  };
  const Case cases[] = {
      {"white after white links", true, 0, ColorFromRGB(255, 255, 255)},
      {"red after a strained last link", true, 100, ColorFromRGB(255, 0, 0)},
      {"grey of the band without links", false, 0, ColorFromRGB(168, 168, 168)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tb::Setup(s);
    if (!c.bridge) {
      Empty();
      truss::AddTrussNode(s.truss, 19.5, 299.5);
    }
    s.truss.links[75].strain = c.lastStrain;
    Step(26, 307, 0);  // 6.5^2 + 7.5^2 = 98.5: within reach of node 0 at (20, 300)
    EXPECT_EQ(DrawnPixel(20, 290), c.ring);
    EXPECT_EQ(DrawnPixel(10, 300), c.ring);
    Step(27, 307, 0);  // 7.5^2 + 7.5^2 = 112.5: out of reach
    EXPECT_EQ(DrawnPixel(20, 290), ColorFromRGB(0, 0, 0));
  }
}

TEST_F(TrussBuilderTest, RightButtonAloneGrabsAndOtherSetsKeepUntilEmptyOrLeft) {
  Empty();
  truss::AddTrussNode(s.truss, 400, 300);
  Step(406, 308, 2);  // exactly 10 pixels away
  EXPECT_EQ(s.held_node, -1);
  Step(405, 306, 2 | 8);  // not the right button alone
  EXPECT_EQ(s.held_node, -1);
  Step(405, 306, 2);
  ASSERT_EQ(s.held_node, 0);
  EXPECT_EQ(Node(0).x, 405);
  EXPECT_EQ(Node(0).y, 306);
  struct Move {
    int x, y, buttons;
  };
  for (Move m : {Move{500, 400, 2}, {520, 380, 3}, {530, 390, 4}, {540, 395, 2 | 16}}) {
    Step(m.x, m.y, m.buttons);
    EXPECT_EQ(s.held_node, 0);
    EXPECT_EQ(Node(0).x, m.x);
    EXPECT_EQ(Node(0).old_x, m.x);
    EXPECT_EQ(Node(0).old_y, m.y);
  }
  Step(300, 200, 1);  // a left click lets go (and is a click)
  EXPECT_EQ(s.held_node, -1);
  EXPECT_EQ(s.pending_click, 1);
  EXPECT_EQ(Node(0).x, 540);
  Step(540, 395, 2);
  Step(600, 395, 2);
  Step(600, 395, 0);
  EXPECT_EQ(s.held_node, -1);

  // Dragged while running, the node is let go without the drag's velocity: only the load moves it,
  // as it moves a node falling from rest (see the load test below).
  s.running = 1;
  Step(600, 395, 2);
  Step(700, 395, 2);
  Step(700, 395, 0);
  EXPECT_EQ(Node(0).x, 700);
  EXPECT_NEAR(Node(0).y, 395.005998, 1e-9);
}

TEST_F(TrussBuilderTest, WallsKeepNodesOnePixelInside) {
  Empty();
  truss::AddTrussNode(s.truss, 400, 300);
  Step(400, 300, 2);
  const struct {
    int x, y;
    double wx, wy;
  } cases[] = {{0, 0, 1, 1}, {799, 599, 798, 598}, {0, 599, 1, 598}, {799, 300, 798, 300}};
  for (auto c : cases) {
    Step(c.x, c.y, 2);
    EXPECT_EQ(Node(0).x, c.wx);
    EXPECT_EQ(Node(0).y, c.wy);
  }
}

TEST_F(TrussBuilderTest, PausedKeepsNoVelocityAndNoLoadButRelaxes) {
  Empty();
  truss::AddTrussNode(s.truss, 400, 300);
  Node(0).old_x = 390;  // moving right
  Node(0).load_y = -20;
  truss::AddTrussNode(s.truss, 100, 100);
  truss::AddTrussNode(s.truss, 150, 100);
  truss::AddTrussLink(s.truss, 1, 2);
  s.truss.links[0].rest = 40;
  Step(700, 500, 0);
  EXPECT_EQ(Node(0).x, 400);
  EXPECT_EQ(Node(0).y, 300);
  EXPECT_EQ(Node(0).old_x, 400);
  EXPECT_EQ(Node(1).x, 105);
  EXPECT_EQ(Node(2).x, 145);
  EXPECT_EQ(Node(1).old_x, 100) << "relaxation leaves old positions";
}

TEST_F(TrussBuilderTest, RunningLoadPullsDownFromTheEndOfTheFirstFrame) {
  Empty();
  truss::AddTrussNode(s.truss, 400, 300);
  Step(700, 500, 0, {32});
  EXPECT_EQ(s.running, 1);
  EXPECT_EQ(Node(0).y, 300) << "a new node has no load in its first step";
  EXPECT_EQ(Node(0).load_y, -20);
  Step(700, 500, 0);
  EXPECT_NEAR(Node(0).y, 300.002, 1e-12);
  EXPECT_NEAR(Node(0).vel_y, 0.1998, 1e-9);
  EXPECT_NEAR(Node(0).old_y, 300.002 - 0.001998, 1e-12);
  Step(700, 500, 0);
  EXPECT_NEAR(Node(0).y, 300.005998, 1e-12);
  EXPECT_EQ(Node(0).x, 400);

  // Nodes made by a click pair while running stay on the clicks in that frame.
  Step(100, 100, 1);
  Step(200, 150, 1);
  EXPECT_NEAR(Node(2).y, 150, 1e-9);
  EXPECT_EQ(Node(2).load_y, -20);
  Step(300, 500, 0);
  EXPECT_NEAR(Node(1).y, 100.002, 1e-9);
}

TEST_F(TrussBuilderTest, SpaceTogglesRunningAndEscEndsTheLoop) {
  struct Case {
    std::vector<int> keys;
    int running;
    bool goesOn;
  };
  const Case cases[] = {{{27}, 0, false},
                        {{0, 107}, 0, true},
                        {{'a'}, 0, true},
                        {{32}, 1, true},
                        {{32, 32}, 1, true}};
  for (const Case& c : cases) {
    testhooks::EnterTestMode();
    tb::Setup(s);
    EXPECT_EQ(Step(700, 500, 0, c.keys), c.goesOn);
    EXPECT_EQ(s.running, c.running);
  }
  Step(700, 500, 0);
  EXPECT_EQ(s.running, 0) << "the second Space waited for the next frame";
}

TEST(TrussBuilderProgram, EscEndsTheProgramWithExitCodeZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testhooks::EnterTestMode();
        testhooks::InjectKeyCodes({32, 0, 107, 27});
        TrussBuilder();
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(TrussBuilderTest, RandomInputRunsUnderTheFloatTraps) {
  testsupport::RandomInputPlan plan;
  plan.keys = {{32}, {0, 107}, {'a'}, {13}};
  plan.keyChance = 0.5;
  plan.maxHold = 40;
  EnableFloatTraps();
  const int frames = testsupport::RunRandomInput(1313, 4000, plan, [&] { return tb::Frame(s); });
  MaskFloatTraps();
  EXPECT_EQ(frames, 4000);
  EXPECT_GT(s.truss.node_count, 60);
  for (int i = 0; i < s.truss.node_count; ++i) {
    const TrussNode& n = Node(i);
    ASSERT_TRUE(n.x >= 1 && n.x <= 798 && n.y >= 1 && n.y <= 598) << i;
  }
}

}  // namespace
