// The soft-body program driven headless: the built scene, frames under the mouse and the keys, the
// walls, the drawing, the end, and a long run of random input with the traps on.
#include "springs/soft_bodies.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "platform/fp_env.h"
#include "platform/graph.h"
#include "platform/numbers.h"
#include "platform/test_hooks.h"
#include "tests/support/random_input.h"

namespace sb = soft_bodies;

namespace {

using Pairs = std::vector<std::pair<int, int>>;

class SoftBodiesTest : public testing::Test {
 protected:
  void SetUp() override {
    testhooks::EnterTestMode();
    s = std::make_unique<sb::State>();
    sb::Setup(*s);
  }
  void TearDown() override {
    testhooks::ClearInput();
    CloseGraphWindow();
  }
  // The springs of a body as pairs of positions in its own point list.
  Pairs BodySprings(int body) const {
    const sb::SoftBody& b = s->bodies[body];
    auto local = [&](int point) {
      for (int k = 0; k < b.point_count; ++k)
        if (b.points[k] == point) return k;
      return -1;
    };
    Pairs pairs;
    for (int k = 0; k < b.spring_count; ++k) {
      const sb::BodySpring& spring = s->springs[b.springs[k]];
      EXPECT_EQ(spring.body, body);
      pairs.push_back({local(spring.a), local(spring.b)});
    }
    return pairs;
  }
  std::unique_ptr<sb::State> s;
};

TEST_F(SoftBodiesTest, BuildsTheStartScene) {
  EXPECT_EQ(WindowMaxX(), 799);
  EXPECT_EQ(WindowMaxY(), 599);
  EXPECT_EQ(s->pointCount, 72);
  EXPECT_EQ(s->springCount, 109);
  EXPECT_EQ(s->bodyCount, 12);
  EXPECT_EQ(s->pushedBody, 10);
  EXPECT_EQ(s->smallRoundBody, 11);
  EXPECT_EQ(s->contactVertex, -1);
  EXPECT_EQ(s->rightWall, 789);
  EXPECT_EQ(s->floor, 549);

  // Ten boxes side by side from the left wall, corners clockwise, sides then diagonals.
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE(testing::Message() << "box " << k);
    const sb::SoftBody& b = s->bodies[k];
    ASSERT_EQ(b.point_count, 4);
    const double x = 10 + 30 * k, y = 491.18;
    const double corners[4][2] = {{x, y}, {x + 30, y}, {x + 30, y + 30}, {x, y + 30}};
    for (int c = 0; c < 4; ++c) {
      const sb::BodyPoint& p = s->points[b.points[c]];
      EXPECT_EQ(b.points[c], 4 * k + c);
      EXPECT_DOUBLE_EQ(p.x, corners[c][0]);
      EXPECT_DOUBLE_EQ(p.y, corners[c][1]);
      EXPECT_EQ(p.old_x, p.x);
      EXPECT_EQ(p.old_y, p.y);
      EXPECT_EQ(p.body, k);
    }
    EXPECT_EQ(BodySprings(k), (Pairs{{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}, {1, 3}}));
    EXPECT_DOUBLE_EQ(s->springs[b.springs[0]].rest, 30);
    EXPECT_NEAR(s->springs[b.springs[5]].rest, 30 * std::sqrt(2.0), 1e-12);
  }

  const Pairs big = {{0, 1},   {0, 10},  {1, 2},   {1, 11},  {2, 3},   {2, 12},  {3, 4},   {3, 13},
                     {4, 5},   {4, 14},  {5, 6},   {5, 15},  {6, 7},   {6, 16},  {7, 8},   {7, 17},
                     {8, 9},   {8, 18},  {9, 10},  {9, 19},  {10, 11}, {10, 20}, {11, 12}, {12, 13},
                     {13, 14}, {14, 15}, {15, 16}, {16, 17}, {17, 18}, {18, 19}, {19, 20}, {0, 19}};
  const Pairs small = {{0, 1}, {0, 5}, {1, 2},  {1, 6}, {2, 3}, {2, 7}, {3, 4},  {3, 8}, {4, 5},
                       {4, 9}, {5, 6}, {5, 10}, {6, 7}, {7, 8}, {8, 9}, {9, 10}, {0, 9}};
  struct Round {
    int body, n, first;
    double cx, cy;
    const Pairs& springs;
  };
  for (const Round& r :
       {Round{10, 21, 40, 159.8, 419.3, big}, Round{11, 11, 61, 319.6, 419.3, small}}) {
    SCOPED_TRACE(testing::Message() << "round body " << r.body);
    const sb::SoftBody& b = s->bodies[r.body];
    ASSERT_EQ(b.point_count, r.n);
    EXPECT_EQ(BodySprings(r.body), r.springs);
    for (int i = 0; i < r.n; ++i) {
      const sb::BodyPoint& p = s->points[b.points[i]];
      EXPECT_EQ(b.points[i], r.first + i);
      EXPECT_EQ(p.body, r.body);
      const double angle = 2 * i * M_PI / (r.n - 1);
      EXPECT_NEAR(p.x, r.cx + 50 * std::cos(angle), 1e-12);
      EXPECT_NEAR(p.y, r.cy + 50 * std::sin(angle), 1e-12);
    }
    // The last point starts on the first, and no spring joins the two.
    EXPECT_EQ(s->points[r.first + r.n - 1].x, s->points[r.first].x);
    EXPECT_EQ(s->points[r.first + r.n - 1].y, s->points[r.first].y);
  }
  // The 21-point body's first cross spring is a diameter.
  EXPECT_NEAR(s->springs[s->bodies[10].springs[1]].rest, 100, 1e-12);
}

// Any non-empty button set grabs the nearest point: it ends the frame with its old position on the
// pointer, where its step started from.
TEST_F(SoftBodiesTest, AnyButtonGrabsTheNearestPoint) {
  struct Case {
    const char* name;
    int x, y, buttons;
    int grabbed;  // -1: none
  };
  const Case cases[] = {
      // Box 0's corner 1 and box 1's corner 0 share (40, 491.18): the lower index wins.
      {"left", 41, 489, 1, 1},
      {"right", 41, 489, 2, 1},
      {"middle", 41, 489, 4, 1},
      {"Shift alone, reported with a move", 41, 489, 8, 1},
      {"Ctrl alone, reported with a move", 41, 489, 16, 1},
      {"left with Shift", 41, 489, 1 | 8, 1},
      {"no button", 41, 489, 0, -1},
      // The 21-point body's first and last points lie on one place: again the lower index.
      {"round body's doubled point", 210, 419, 1, 40},
      // The far top-right corner is still within 1000 of the small round body's point 9 (563 away).
      {"far corner", 780, 15, 1, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testhooks::EnterTestMode();
    sb::Setup(*s);
    testhooks::InjectMouse(c.x, c.y, c.buttons);
    ASSERT_TRUE(sb::Frame(*s));
    for (int i = 0; i < s->pointCount; ++i) {
      const bool onPointer = s->points[i].old_x == c.x && s->points[i].old_y == c.y;
      EXPECT_EQ(onPointer, i == c.grabbed) << "point " << i;
    }
  }
}

TEST(SoftBodiesPick, TakesOnlyPointsStrictlyCloserThan1000) {
  struct Case {
    double x, y;
    bool taken;
  };
  const Case cases[] = {{1000, 0, false}, {600, 800, false}, {600, 799.5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    auto s = std::make_unique<sb::State>();
    sb::AddBoxBody(*s, c.x, c.y, 0, 0);  // four points on one place
    s->buttons = 1;                      // the pointer at (0, 0)
    sb::PickNearestPoint(*s);
    EXPECT_EQ(s->points[0].x == 0 && s->points[0].y == 0, c.taken);
    EXPECT_EQ(s->points[1].x, c.x);
  }
}

// The push moves the 21-point body's positions by 0.02 before the step, so the body ends the frame
// 0.04 further along with an old position 0.02 along; no other point differs from an unkeyed frame.
TEST_F(SoftBodiesTest, ArrowsPushOnlyThe21PointBody) {
  auto base = std::make_unique<sb::State>(*s);
  ASSERT_TRUE(sb::Frame(*base));
  struct Case {
    const char* name;
    std::vector<int> codes;
    double dx, dy;
  };
  const Case cases[] = {
      {"Up", {0, 72}, 0, -1},
      {"Down", {0, 80}, 0, 1},
      {"Left", {0, 75}, -1, 0},
      {"Right", {0, 77}, 1, 0},
      {"typed H as Up", {'H'}, 0, -1},
      {"typed P as Down", {'P'}, 0, 1},
      {"typed K as Left", {'K'}, -1, 0},
      {"typed M as Right", {'M'}, 1, 0},
      {"other key", {'a'}, 0, 0},
      {"close box pair", {0, 107}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testhooks::EnterTestMode();
    sb::Setup(*s);
    testhooks::InjectKeyCodes(c.codes);
    ASSERT_TRUE(sb::Frame(*s));
    EXPECT_FALSE(KeyWaiting());
    for (int i = 0; i < s->pointCount; ++i) {
      SCOPED_TRACE(testing::Message() << "point " << i);
      const sb::BodyPoint& p = s->points[i];
      const sb::BodyPoint& q = base->points[i];
      if (p.body != 10) {
        EXPECT_EQ(p.x, q.x);
        EXPECT_EQ(p.y, q.y);
        EXPECT_EQ(p.old_x, q.old_x);
        continue;
      }
      EXPECT_NEAR(p.x - q.x, 0.04 * c.dx, 1e-9);
      EXPECT_NEAR(p.y - q.y, 0.04 * c.dy, 1e-9);
      EXPECT_NEAR(p.old_x - q.old_x, 0.02 * c.dx, 1e-12);
      EXPECT_NEAR(p.old_y - q.old_y, 0.02 * c.dy, 1e-12);
    }
  }
}

// Four flat boxes thrown 20 a frame at the four walls end the frame on the walls, each with its old
// position still where the step started; flat, they stay rigid when clamped. A fifth one at rest in
// the air falls by gravity times the step squared, 0.005 x 0.25.
TEST_F(SoftBodiesTest, WallsClampThePositionAndLeaveTheOldOne) {
  s->pointCount = s->springCount = s->bodyCount = 0;
  struct Throw {
    const char* name;
    double x, y, w, h, vx, vy;
    double endX, endY;  // where every point ends (NAN: not checked)
  };
  const Throw throws[] = {
      {"floor", 300, 540, 30, 0, 0, 20, NAN, 549},
      {"left wall", 15, 200, 0, 30, -20, 0, 10, NAN},
      {"right wall", 785, 200, 0, 30, 20, 0, 789, NAN},
      {"top wall", 500, 15, 30, 0, 0, -20, NAN, 10},
      {"in the air, at rest", 400, 300, 30, 0, 0, 0, NAN, 300.00125},
  };
  for (const Throw& t : throws) {
    const int b = sb::AddBoxBody(*s, t.x, t.y, t.w, t.h);
    for (int k = 0; k < 4; ++k) {
      sb::BodyPoint& p = s->points[s->bodies[b].points[k]];
      p.old_x = p.x - t.vx;
      p.old_y = p.y - t.vy;
    }
  }
  const auto start = std::make_unique<sb::State>(*s);
  ASSERT_TRUE(sb::Frame(*s));
  for (int b = 0; b < s->bodyCount; ++b) {
    const Throw& t = throws[b];
    SCOPED_TRACE(t.name);
    for (int k = 0; k < 4; ++k) {
      const int i = s->bodies[b].points[k];
      const sb::BodyPoint& p = s->points[i];
      EXPECT_EQ(p.old_x, start->points[i].x);
      EXPECT_EQ(p.old_y, start->points[i].y);
      if (!std::isnan(t.endX)) {
        EXPECT_EQ(p.x, t.endX);
      }
      if (!std::isnan(t.endY)) {
        EXPECT_DOUBLE_EQ(p.y, t.endY);
      }
    }
  }
}

// One relaxation pass over a flat box (all points on y = 0) whose right end is pulled from 30
// to 40. Each spring sees its ends as moved by the springs before it: (0,1) gives 5 | 35,
// (1,2) 37.5 | 37.5, (2,3) 33.75 | 3.75, (3,0) 4.375 | 4.375, (0,2) 4.0625 | 34.0625, (1,3) 35.9375
// | 5.9375. A second flat box, untouched, keeps its place, its zero-length springs skipped without
// a trap.
TEST(SoftBodiesRelaxation, EachSpringSeesTheMovesOfTheOnesBefore) {
  auto s = std::make_unique<sb::State>();
  sb::AddBoxBody(*s, 0, 0, 30, 0);
  sb::AddBoxBody(*s, 100, 50, 30, 0);
  s->points[1].x = s->points[2].x = 40;
  std::feclearexcept(FE_ALL_EXCEPT);
  sb::ConstraintRelaxation(*s);
  EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW));
  const double expected[8] = {4.0625, 35.9375, 34.0625, 5.9375, 100, 130, 130, 100};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(s->points[i].x, expected[i]) << "point " << i;
    EXPECT_EQ(s->points[i].y, i < 4 ? 0 : 50) << "point " << i;
  }
}

TEST_F(SoftBodiesTest, DrawsFloorBodiesAndContactRingAndFlipsPages) {
  s->contactVertex = 70;  // kept across frames unless a pair is resolved
  ASSERT_TRUE(sb::Frame(*s));
  EXPECT_EQ(testhooks::DrawPageIndex(), 0);
  EXPECT_EQ(testhooks::ShownPageIndex(), 1);
  const auto page = testhooks::ReadPage(0);
  EXPECT_TRUE(page.Is(400, 549, 0, 128, 0));      // the floor
  EXPECT_TRUE(page.Is(175, 491, 255, 0, 0));      // box 5's top side
  EXPECT_TRUE(page.Is(160, 419, 144, 238, 144));  // the 21-point body's diameters
  EXPECT_TRUE(page.Is(320, 419, 173, 216, 230));  // the 11-point body's diameters
  EXPECT_TRUE(page.Is(600, 300, 0, 0, 0));
  // Each spring's end b carries a ring of radius 3: box 9's corner 2 at (310, 521.18).
  EXPECT_TRUE(page.Is(313, 521, 255, 0, 0));
  EXPECT_TRUE(page.Is(307, 521, 255, 0, 0));
  // The yellow ring of radius 10 about the contact vertex.
  const int vx = RoundPixel(s->points[s->contactVertex].x);
  const int vy = RoundPixel(s->points[s->contactVertex].y);
  for (auto [dx, dy] : {std::pair{10, 0}, {-10, 0}, {0, 10}, {0, -10}})
    EXPECT_TRUE(page.Is(vx + dx, vy + dy, 255, 255, 0)) << dx << "," << dy;

  ASSERT_TRUE(sb::Frame(*s));
  EXPECT_EQ(testhooks::DrawPageIndex(), 1);
  EXPECT_EQ(testhooks::ShownPageIndex(), 0);
}

TEST_F(SoftBodiesTest, EscEndsTheFrameLoop) {
  testhooks::InjectKeyCodes({27});
  EXPECT_FALSE(sb::Frame(*s));
  EXPECT_TRUE(sb::Frame(*s));
}

TEST(SoftBodiesProgram, EscEndsTheProgramWithExitCodeZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testhooks::EnterTestMode();
        testhooks::InjectKeyCodes({'x', 0, 72, 0, 107, 27});
        SoftBodies();
      },
      testing::ExitedWithCode(0), "");
}

// A few thousand frames of random keys, buttons and drags with the run-time's traps on: no frame
// may end with a run-time error, and every point stays finite and near the walls.
TEST_F(SoftBodiesTest, RandomInputRunsWithTrapsOn) {
  testsupport::RandomInputPlan plan;
  plan.keys = {{0, 72}, {0, 80}, {0, 75}, {0, 77}, {'H'}, {'a'}, {0, 107}};
  plan.buttonSets = {0, 1, 2, 4, 8, 16, 1 | 8, 2 | 16};
  EnableFloatTraps();
  const int frames =
      testsupport::RunRandomInput(20261214, 4000, plan, [&] { return sb::Frame(*s); });
  MaskFloatTraps();
  EXPECT_EQ(frames, 4000);
  for (int i = 0; i < s->pointCount; ++i) {
    const sb::BodyPoint& p = s->points[i];
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << i;
    EXPECT_TRUE(p.x > -100 && p.x < 900 && p.y > -100 && p.y < 700) << i;
  }
}

}  // namespace
