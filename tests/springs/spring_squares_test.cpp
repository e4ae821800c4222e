// Spring squares: the scene, the passes of each solver, the dead band, the drag, the solver toggle,
// the walls, drawing, the end, and a long run of random input with the floating-point traps on.
#include "springs/spring_squares.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/fp_env.h"
#include "platform/graph.h"
#include "platform/test_hooks.h"
#include "tests/support/random_input.h"

namespace sq = spring_squares;

namespace {

class SpringSquaresTest : public testing::Test {
 protected:
  void SetUp() override {
    testhooks::EnterTestMode();
    s = std::make_unique<sq::State>();
    sq::Setup(*s);
  }
  void TearDown() override {
    MaskFloatTraps();
    testhooks::ClearInput();
    CloseGraphWindow();
  }
  // Empties the scene, keeping the window.
  void Clear() {
    s->pointCount = 0;
    s->springCount = 0;
  }
  std::unique_ptr<sq::State> s;
};

double Length(const sq::State& s, const sq::SquareSpring& k) {
  return std::hypot(s.points[k.a].x - s.points[k.b].x, s.points[k.a].y - s.points[k.b].y);
}

TEST_F(SpringSquaresTest, TwoSquaresWithTheirSpringsAtRest) {
  EXPECT_EQ(WindowMaxX(), 639);
  EXPECT_EQ(WindowMaxY(), 479);
  ASSERT_EQ(s->pointCount, 8);
  ASSERT_EQ(s->springCount, 11);
  EXPECT_EQ(s->solverMode, sq::kRelaxationMode);
  const double xy[8][2] = {{40, 40},   {180, 40},  {180, 180}, {40, 180},
                           {200, 200}, {240, 200}, {240, 240}, {200, 240}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(s->points[i].x, xy[i][0]);
    EXPECT_EQ(s->points[i].old_y, xy[i][1]);
  }
  const int ends[11][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}, {1, 3},
                           {4, 5}, {5, 6}, {6, 7}, {7, 4}, {4, 6}};
  for (int j = 0; j < 11; ++j) {
    SCOPED_TRACE(j);
    const sq::SquareSpring& k = s->springs[j];
    EXPECT_EQ(k.a, ends[j][0]);
    EXPECT_EQ(k.b, ends[j][1]);
    EXPECT_DOUBLE_EQ(k.rest, j == 4 || j == 5 ? 140 * std::sqrt(2.0)
                             : j == 10        ? 40 * std::sqrt(2.0)
                             : j < 6          ? 140
                                              : 40);
    EXPECT_EQ(k.stiffness, j < 6 ? 0.5 : 0.9);
    EXPECT_EQ(k.corr_x, 0);
  }
}

// A lone free point falling from rest: 101 passes in relaxation mode, each adding 0.1 of the last
// move and 0.01 x 0.5; one pass in force mode adding 0.01 x 5 / 0.1. The per-frame fall tends to
// 101 x 0.005 / 0.9 and 0.5 / 0.9 and never exceeds it.
TEST_F(SpringSquaresTest, PassesPerModeAndTheTopFallSpeed) {
  struct Case {
    int32_t mode;
    double firstFrame, top;
  };
  // First frame: the sum over n = 1..101 of 0.005 (1 - 0.1^n) / 0.9, or a single 0.5.
  double relaxFirst = 0;
  for (int n = 1; n <= 101; ++n) relaxFirst += 0.005 * (1 - std::pow(0.1, n)) / 0.9;
  const Case cases[] = {{sq::kRelaxationMode, relaxFirst, 101 * 0.005 / 0.9},
                        {sq::kForceMode, 0.5, 0.5 / 0.9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Clear();
    sq::AddSquarePoint(*s, 300, -400);
    s->solverMode = c.mode;
    ASSERT_TRUE(sq::Frame(*s));
    EXPECT_NEAR(s->points[0].y + 400, c.firstFrame, 1e-11);
    double y = s->points[0].y, fall = 0;
    for (int f = 0; f < 60; ++f) {
      ASSERT_TRUE(sq::Frame(*s));
      fall = s->points[0].y - y;
      y = s->points[0].y;
      ASSERT_LE(fall, c.top + 1e-12) << f;
    }
    EXPECT_NEAR(fall, c.top, 1e-9);
    EXPECT_EQ(s->points[0].x, 300);
  }
}

// Points a = (100, 100) and b = (110, 100), d = a - b = (-10, 0), L = 10, stiffness 0.5, under the
// rest lengths below. Outside the band c = (L - rest) 0.5 (-1, 0); relaxation halves it and moves a
// by -c, b by +c; force mode puts -c into a's force. Inside it the stored correction stays.
TEST_F(SpringSquaresTest, DeadBandAndTheCorrectionOfEachMode) {
  struct Case {
    const char* name;
    int32_t mode;
    double rest, corr;
  };
  const Case cases[] = {
      {"relax: 0.11 long", sq::kRelaxationMode, 9.89, -0.0275},
      {"relax: 0.11 short", sq::kRelaxationMode, 10.11, 0.0275},
      {"relax: 0.09 long rests", sq::kRelaxationMode, 9.91, 99},
      {"relax: 0.09 short rests", sq::kRelaxationMode, 10.09, 99},
      {"force: 0.11 long", sq::kForceMode, 9.89, -0.055},
      {"force: 0.09 short rests", sq::kForceMode, 10.09, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    sq::AddSquarePoint(*s, 100, 100);
    sq::AddSquarePoint(*s, 110, 100);
    sq::AddSquareSpring(*s, 0, 1, 0.5);
    s->springs[0].rest = c.rest;
    s->springs[0].corr_x = 99;
    s->springs[0].corr_y = 99;
    sq::SolverPass(*s, c.mode);
    const sq::SquareSpring& k = s->springs[0];
    EXPECT_NEAR(k.corr_x, c.corr, 1e-12);
    EXPECT_EQ(k.corr_y, c.corr == 99 ? 99 : 0);
    const double move = c.corr == 99 ? 0 : c.corr;
    // The step after the springs: relaxation counts the spring's move as velocity (x 1.1); a
    // force moves by 0.01 force / 0.1.
    const double dx = c.mode == sq::kRelaxationMode ? -1.1 * move : -0.1 * move;
    EXPECT_NEAR(s->points[0].x, 100 + dx, 1e-12);
    EXPECT_NEAR(s->points[1].x, 110 - dx, 1e-12);
    EXPECT_EQ(s->points[0].force_x, 0);
  }
}

TEST_F(SpringSquaresTest, SpringWithBothEndsOnOnePlaceDoesNothing) {
  Clear();
  sq::AddSquarePoint(*s, 0, 479);
  sq::AddSquarePoint(*s, 0, 479);
  sq::AddSquareSpring(*s, 0, 1, 0.9);
  s->springs[0].rest = 5;
  EnableFloatTraps();
  sq::SolverPass(*s, sq::kRelaxationMode);
  sq::SolverPass(*s, sq::kForceMode);
  MaskFloatTraps();
  EXPECT_EQ(s->springs[0].corr_x, 0);
  EXPECT_EQ(s->points[0].x, s->points[1].x);
  EXPECT_EQ(s->points[0].y, 479);
}

TEST_F(SpringSquaresTest, RelaxedSquaresSettleOnTheFloorWithinTheBand) {
  for (int f = 0; f < 1000; ++f) ASSERT_TRUE(sq::Frame(*s));
  for (int i = 0; i < s->pointCount; ++i) EXPECT_LE(s->points[i].y, 479) << i;
  EXPECT_EQ(std::max(s->points[2].y, s->points[3].y), 479);
  EXPECT_EQ(std::max(s->points[6].y, s->points[7].y), 479);
  for (int j = 0; j < s->springCount; ++j) {
    const double off = std::fabs(Length(*s, s->springs[j]) - s->springs[j].rest);
    EXPECT_LT(off, 0.11) << j;  // the band, plus at most one pass of gravity since it acted
  }
}

// Walls hold the position only: the old position keeps the move, so the velocity survives.
TEST_F(SpringSquaresTest, WallsClampThePositionAndLeaveTheOldOne) {
  struct Case {
    const char* name;
    double x, y, oldX, oldY;  // before the pass
    double nx, ny;            // after
  };
  const Case cases[] = {
      {"floor", 300, 478, 300, 468, 300, 479},
      {"left wall", 0.5, 100, 10.5, 100, 0, 100.005},
      {"right wall", 638.5, 100, 628.5, 100, 639, 100.005},
      {"no ceiling", 300, -50, 300, -40, 300, -51 + 0.005},
      {"sideways on the floor", 300, 479, 290, 479, 301, 479},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    sq::AddSquarePoint(*s, c.x, c.y);
    s->points[0].old_x = c.oldX;
    s->points[0].old_y = c.oldY;
    sq::SolverPass(*s, sq::kRelaxationMode);
    EXPECT_NEAR(s->points[0].x, c.nx, 1e-12);
    EXPECT_NEAR(s->points[0].y, c.ny, 1e-12);
    EXPECT_EQ(s->points[0].old_x, c.x);
    EXPECT_EQ(s->points[0].old_y, c.y);
  }
}

TEST_F(SpringSquaresTest, LeftButtonAloneDragsTheNearestPoint) {
  struct Case {
    const char* name;
    int x, y, buttons, moved;
  };
  const Case cases[] = {
      {"nearest", 190, 195, 1, 4},
      {"tie: lowest index", 110, 40, 1, 0},  // 70 from p0 and p1
      {"left with Shift", 190, 195, 1 | 8, -1},
      {"left with Ctrl", 190, 195, 1 | 16, -1},
      {"left and right", 190, 195, 3, -1},
      {"right", 190, 195, 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sq::State t = *s;
    EXPECT_EQ(sq::NearestPointPick(t, c.x, c.y, c.buttons), c.moved);
    for (int i = 0; i < t.pointCount; ++i) {
      EXPECT_EQ(t.points[i].x, i == c.moved ? c.x : s->points[i].x) << i;
      EXPECT_EQ(t.points[i].y, i == c.moved ? c.y : s->points[i].y) << i;
      EXPECT_EQ(t.points[i].old_x, s->points[i].old_x) << i;
    }
  }
  // Through frames: a lone point put 10 px to the right carries that as velocity when let go,
  // 10 (0.1 + 0.01 + ...) over the next frame's 101 passes.
  Clear();
  sq::AddSquarePoint(*s, 300, 100);
  testhooks::InjectMouse(310, 100, 1);
  ASSERT_TRUE(sq::Frame(*s));
  EXPECT_EQ(s->points[0].x, 310);
  EXPECT_EQ(s->points[0].y, 100);
  testhooks::InjectMouse(310, 100, 0);
  ASSERT_TRUE(sq::Frame(*s));
  EXPECT_NEAR(s->points[0].x, 310 + 10.0 / 9, 1e-9);
}

TEST_F(SpringSquaresTest, RightButtonAloneTogglesOncePerChangeToIt) {
  struct Case {
    const char* name;
    std::vector<int> buttons;  // one set a frame
    int32_t mode;
  };
  const Case cases[] = {
      {"press", {2}, 0},
      {"held: once", {2, 2, 2}, 0},
      {"press, release, press", {2, 0, 2}, 1},
      {"right while left held", {1, 3}, 1},
      {"left let go, right stays", {1, 3, 2}, 0},
      {"2, 3, 2", {2, 3, 2}, 1},
      {"right with Shift", {2 | 8}, 1},
      {"middle", {4}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s->solverMode = sq::kRelaxationMode;
    s->previousButtons = 0;
    for (int b : c.buttons) {
      testhooks::InjectMouse(600, 20, b);
      ASSERT_TRUE(sq::Frame(*s));
    }
    EXPECT_EQ(s->solverMode, c.mode);
    EXPECT_EQ(s->previousButtons, c.buttons.back());
  }
}

// The frame that toggles still ran the passes of the mode it started with.
TEST_F(SpringSquaresTest, ModeIsReadOncePerFrame) {
  Clear();
  sq::AddSquarePoint(*s, 300, 0);
  testhooks::InjectMouse(600, 20, 2);
  ASSERT_TRUE(sq::Frame(*s));
  EXPECT_EQ(s->solverMode, sq::kForceMode);
  EXPECT_GT(s->points[0].y, 0.5);  // 101 passes of relaxation, not one pass of force
}

TEST_F(SpringSquaresTest, DrawsCirclesAndSpringsOfTheStateBeforeThePhysics) {
  ASSERT_TRUE(sq::Frame(*s));
  EXPECT_EQ(testhooks::DrawPageIndex(), 0);
  EXPECT_EQ(testhooks::ShownPageIndex(), 1);
  const auto page = testhooks::ReadPage(0);
  for (auto [x, y] : {std::pair{45, 40}, {35, 40}, {40, 45}, {245, 240}, {200, 235}})
    EXPECT_TRUE(page.Is(x, y, 255, 255, 255)) << x << "," << y;
  for (auto [x, y] : {std::pair{110, 40}, {180, 110}, {110, 110}, {220, 200}, {220, 220}})
    EXPECT_TRUE(page.Is(x, y, 255, 255, 255)) << "spring at " << x << "," << y;
  EXPECT_TRUE(page.Is(43, 41, 0, 0, 0));
  EXPECT_TRUE(page.Is(230, 210, 0, 0, 0));  // the second square has one diagonal only
  EXPECT_TRUE(page.Is(400, 400, 0, 0, 0));
}

TEST_F(SpringSquaresTest, AnyKeyEndsWithoutBeingTaken) {
  testhooks::InjectKeyCodes({0, 107});
  EXPECT_FALSE(sq::Frame(*s));
  EXPECT_EQ(NextKey(), 0);
  EXPECT_EQ(NextKey(), 107);
}

TEST(SpringSquaresProgram, AKeyEndsTheProgramWithExitCodeZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testhooks::EnterTestMode();
        testhooks::InjectKeyCodes({' '});
        SpringSquares();
      },
      testing::ExitedWithCode(0), "");
}

// Drags, throws and solver switches for a few thousand frames (the points may pile into a corner
// on one place): no frame may trap.
TEST_F(SpringSquaresTest, RandomInputNeverTrapsAndStaysFinite) {
  EnableFloatTraps();
  testsupport::RandomInputPlan plan;
  plan.width = 640;
  plan.height = 480;
  const int frames =
      testsupport::RunRandomInput(20261214, 4000, plan, [&] { return sq::Frame(*s); });
  MaskFloatTraps();
  EXPECT_EQ(frames, 4000);
  for (int i = 0; i < s->pointCount; ++i)
    EXPECT_TRUE(std::isfinite(s->points[i].x) && std::isfinite(s->points[i].y)) << i;
}

}  // namespace
