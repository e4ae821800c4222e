// The sand grains driven headless: pairs by distance, the step with its walls, the first frame,
// the pointer grain and the end on any key.
#include "fluids/sand_grains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/fp_env.h"
#include "platform/graph.h"
#include "platform/runtime.h"
#include "platform/test_hooks.h"
#include "tests/support/random_input.h"

namespace {

using sand_grains::SandGrain;
using sand_grains::State;

class SandGrains : public testing::Test {
 protected:
  void SetUp() override {
    testhooks::EnterTestMode();
    sand_grains::Setup(*s);
    SeedRandom(11);
    // This program keeps the run-time's floating-point traps: its frames must not trip them.
    EnableFloatTraps();
  }
  void TearDown() override {
    MaskFloatTraps();
    testhooks::ClearInput();
    CloseGraphWindow();
  }
  // Every grain placed, at rest, far above the window and far from each other, so a test can put
  // the few grains it looks at where it wants them.
  void ScatterAboveTheWindow() {
    for (int32_t i = 0; i < sand_grains::kGrainCount; ++i)
      s->grains[i] = SandGrain{400, -1000.0 - 100 * i, 0, 0, 0, 100, sand_grains::kPlacedLife};
  }
  bool White(int x, int y) const {
    return testhooks::PageValue(testhooks::DrawPageIndex(), x, y) == ColorFromRGB(255, 255, 255);
  }
  std::unique_ptr<State> s = std::make_unique<State>();
};

// Grain 0 at (100, 100), grain 1 at the offset; one meeting (0, 1).
TEST_F(SandGrains, PairsAreJoinedWithin67_5AndKickedWithin60BothStrictly) {
  struct Case {
    double dx, dy;  // grain 1 minus grain 0
    bool line;
    double kickX, kickY;  // added to grain 0's velocity, taken from grain 1's
    int midX, midY;       // a pixel on the line between them
  } cases[] = {
      {30, 40, true, -1.2, -1.6, 115, 120},  // 50
      {36, 48, true, 0, 0, 118, 124},        // 60: a line but no kick
      {0, 66, true, 0, 0, 100, 133},        {40.5, 54, false, 0, 0, 120, 127},  // 67.5: neither
      {0, 0, false, 0, 0, 100, 100},  // coincident: neither, and no division by zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
    ClearWindow();
    s->grains[0] = SandGrain{100, 100, 0.5, 0.25, 0, 100, 3500};
    s->grains[1] = SandGrain{100 + c.dx, 100 + c.dy, 0, 0, 0, 100, 3500};
    sand_grains::MeetGrains(*s, 0, 1);
    EXPECT_EQ(White(c.midX, c.midY), c.line);
    EXPECT_DOUBLE_EQ(s->grains[0].vx, 0.5 + c.kickX);
    EXPECT_DOUBLE_EQ(s->grains[0].vy, 0.25 + c.kickY);
    EXPECT_DOUBLE_EQ(s->grains[1].vx, -c.kickX);
    EXPECT_DOUBLE_EQ(s->grains[1].vy, -c.kickY);
  }
}

// In a frame every pair meets twice, so a close pair is pushed apart by 4 along the line; the step
// then moves on that velocity and adds gravity.
TEST_F(SandGrains, AClosePairIsKickedTwiceAFrameThenStepped) {
  ScatterAboveTheWindow();
  s->grains[0].x = 700;
  s->grains[0].y = 500;
  s->grains[1] = SandGrain{100, 300, 0, 0, 0, 100, 3500};
  s->grains[2] = SandGrain{130, 340, 0, 0, 0, 100, 3500};
  testhooks::InjectMouse(700, 500, 0);
  ASSERT_TRUE(sand_grains::Frame(*s));
  const SandGrain& a = s->grains[1];
  const SandGrain& b = s->grains[2];
  EXPECT_DOUBLE_EQ(a.x, 100 + 0.04 * -2.4);
  EXPECT_DOUBLE_EQ(a.y, 300 + 0.04 * -3.2);
  EXPECT_DOUBLE_EQ(a.vx, -2.4 * 0.99);
  EXPECT_DOUBLE_EQ(a.vy, (-3.2 + 0.4) * 0.99);
  EXPECT_DOUBLE_EQ(b.x, 130 + 0.04 * 2.4);
  EXPECT_DOUBLE_EQ(b.vy, (3.2 + 0.4) * 0.99);
  EXPECT_TRUE(White(115, 320));  // their line, drawn twice
  EXPECT_TRUE(White(115, 300));  // grain 1's circle about its old place
}

TEST_F(SandGrains, StepMovesOnTheOldVelocityThenGravityDampingFloorAndSideWalls) {
  struct Case {
    const char* name;
    SandGrain before;
    double x, y, vx, vy;
  } cases[] = {
      {"first step: no gravity yet",
       {400, 300, 0.5, 0.1, 0, 0, 3500},
       400.02,
       300.004,
       0.495,
       0.099},
      {"gravity", {400, 300, 0.5, 0.1, 0, 100, 3500}, 400.02, 300.004, 0.495, 0.495},
      {"floor at 569", {400, 568.9, 0, 10, 0, 0, 3500}, 400, 569, 0, -9.9},
      {"right wall at 784", {783.9, 300, 5, 0, 0, 0, 3500}, 784, 300, -4.95, 0},
      {"left wall at 15", {15.1, 300, -5, 0, 0, 0, 3500}, 15, 300, 4.95, 0},
      {"no top wall", {400, -50, 0, -10, 0, 0, 3500}, 400, -50.4, 0, -9.9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SandGrain g = c.before;
    sand_grains::StepGrain(g, s->dt, s->grainRadius);
    EXPECT_DOUBLE_EQ(g.x, c.x);
    EXPECT_DOUBLE_EQ(g.y, c.y);
    EXPECT_DOUBLE_EQ(g.vx, c.vx);
    EXPECT_DOUBLE_EQ(g.vy, c.vy);
    EXPECT_EQ(g.ax, 0);
    EXPECT_EQ(g.ay, 100);
  }
}

TEST_F(SandGrains, PlacingDrawsXYThenBothVelocitiesOnce) {
  // A seed whose four draws tell a mixed-up order apart.
  uint32_t seed = 1;
  int a, b, c, d;
  for (;; ++seed) {
    SeedRandom(seed);
    a = RandomBelow(10), b = RandomBelow(10), c = RandomBelow(100), d = RandomBelow(100);
    if (a != b && c != d && c / 10 != a && d / 10 != b) break;
  }
  SeedRandom(seed);
  SandGrain g{0, 0, 0, 0, 0, 0, -1};
  sand_grains::PlaceGrain(g, 300, 200);
  EXPECT_EQ(g.x, 300 + a);
  EXPECT_EQ(g.y, 200 + b);
  EXPECT_DOUBLE_EQ(g.vx, c / 100.0 / 17);
  EXPECT_DOUBLE_EQ(g.vy, d / 100.0 / 25 + 0.05);
  EXPECT_EQ(g.life, 3500);
}

// The first frame draws every grain's circle at (0, 0) before placing it, and a grain placed within
// reach of the origin meets the unplaced grains still sitting there: lines run into the corner.
TEST_F(SandGrains, FirstFramePlacesEveryGrainAndMeetsTheUnplacedAtTheOrigin) {
  for (int i = 0; i < sand_grains::kGrainCount; ++i) {
    EXPECT_EQ(s->grains[i].life, -1);
    EXPECT_EQ(s->grains[i].ay, 0);
  }
  struct Case {
    int mx, my;
    bool linesToOrigin;
  } cases[] = {{40, 40, true}, {400, 300, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mx);
    MaskFloatTraps();
    CloseGraphWindow();
    sand_grains::Setup(*s);
    EnableFloatTraps();
    testhooks::InjectMouse(c.mx, c.my, 0);
    ASSERT_TRUE(sand_grains::Frame(*s));
    for (int i = 0; i < sand_grains::kGrainCount; ++i) {
      EXPECT_EQ(s->grains[i].life, 3500);
      EXPECT_EQ(s->grains[i].ay, 100);
    }
    EXPECT_EQ(s->grains[100].life, 0);  // the spare slot is never used
    EXPECT_TRUE(White(15, 0));          // the circles at the origin
    EXPECT_TRUE(White(0, 15));
    EXPECT_EQ(White(1, 1) || White(1, 0) || White(0, 1), c.linesToOrigin);
  }
}

// Grain 0 sits on the pointer after every frame, and the light red pointer circle is drawn last.
// A pointer left of the window reads as its 16-bit coordinate taken unsigned.
TEST_F(SandGrains, GrainZeroFollowsThePointerInsideTheLightRedCircle) {
  struct Case {
    int x, y;
    double grainX;
    int ringX, ringY;  // a pixel of the pointer circle
  } cases[] = {{400, 300, 400, 415, 300}, {250, 120, 250, 250, 135}, {-5, 100, 65531, 10, 100}};
  const Color lightRed = ColorFromRGB(255, 128, 128);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    testhooks::InjectMouse(c.x, c.y, 0);
    ASSERT_TRUE(sand_grains::Frame(*s));
    EXPECT_EQ(s->grains[0].x, c.grainX);
    EXPECT_EQ(s->grains[0].y, c.y);
    EXPECT_EQ(testhooks::PageValue(testhooks::DrawPageIndex(), c.ringX, c.ringY), lightRed);
  }
}

TEST_F(SandGrains, AnyKeyEndsAtTheEndOfTheFrameAndStaysInTheRing) {
  const std::vector<std::vector<int>> keys = {{'a'}, {27}, {32}, {0, 107}};
  EXPECT_TRUE(sand_grains::Frame(*s));
  for (const auto& k : keys) {
    SCOPED_TRACE(k.back());
    testhooks::ClearInput();
    testhooks::InjectKeyCodes(k);
    const int16_t page = s->page;
    EXPECT_FALSE(sand_grains::Frame(*s));
    EXPECT_NE(s->page, page);  // the frame still ran whole
    EXPECT_TRUE(KeyWaiting());
  }
}

// Thousands of frames of the pointer anywhere, grains piling, thrown and stirred: no frame may
// trip the traps, and every grain stays finite and between the walls.
TEST_F(SandGrains, RandomPointerRunStaysFiniteAndInside) {
  testsupport::RandomInputPlan plan;
  plan.buttonSets = {0};
  plan.minHold = 5;
  const int frames =
      testsupport::RunRandomInput(21, 4000, plan, [&] { return sand_grains::Frame(*s); });
  EXPECT_EQ(frames, 4000);
  for (int i = 1; i < sand_grains::kGrainCount; ++i) {
    EXPECT_GE(s->grains[i].x, 15);
    EXPECT_LE(s->grains[i].x, 784);
    EXPECT_LE(s->grains[i].y, 569);
    EXPECT_TRUE(std::isfinite(s->grains[i].vx) && std::isfinite(s->grains[i].vy));
  }
}

}  // namespace
