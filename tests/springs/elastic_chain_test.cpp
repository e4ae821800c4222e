// The elastic chain: its start, the spring law, a sub-step, the pick, drawing, keys and a long run
// of random input with the floating-point traps on.
#include "springs/elastic_chain.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/fp_env.h"
#include "platform/graph.h"
#include "platform/numbers.h"
#include "platform/test_hooks.h"
#include "tests/support/random_input.h"

namespace ec = elastic_chain;

namespace {

class ElasticChainTest : public testing::Test {
 protected:
  void SetUp() override {
    testhooks::EnterTestMode();
    ec::Setup(s);
  }
  void TearDown() override {
    MaskFloatTraps();
    testhooks::ClearInput();
    CloseGraphWindow();
  }
  ec::State s;
};

TEST_F(ElasticChainTest, StartsAsAStraightRowPinnedAtBothEnds) {
  EXPECT_EQ(WindowMaxX(), 799);
  EXPECT_EQ(WindowMaxY(), 599);
  for (int i = 0; i < ec::kPointCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s.points[i].pos.x, 50 + 87.375 * i);
    EXPECT_EQ(s.points[i].pos.y, 149.5);
    EXPECT_EQ(s.points[i].vel.x, 0);
    EXPECT_EQ(s.points[i].vel.y, 0);
    EXPECT_EQ(s.points[i].mass, i == 0 || i == 7 ? 0 : 1);
    EXPECT_EQ(s.pointActive[i], i == 7 ? 0 : 1);
  }
  for (int j = 0; j < ec::kSpringCount; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(s.springs[j].a, j);
    EXPECT_EQ(s.springs[j].b, j + 1);
    EXPECT_EQ(s.springs[j].rest, 87.375);
    EXPECT_EQ(s.springs[j].k, 10000);
    EXPECT_EQ(s.springs[j].c, 10);
    EXPECT_EQ(s.springActive[j], 1);
  }
  EXPECT_EQ(s.springActive[7], 0);
  EXPECT_EQ(s.page, 0);
}

// a = (3, 4) moving (1, 0), b = (0, 0) moving (0, 2), rest 2: d = (3, 4), L = 5, dv = (1, -2),
// dv.d = -5, F = -(10 (-5) / 5 + 10000 (5 - 2)) = -29990, f = F (0.6, 0.8) - 10 (1, -2).
TEST(ChainSpringAccel, PullDampingAndTheZeroLengthSpring) {
  ec::ChainSpring spring{0, 1, 2, 10000, 10};
  struct Case {
    const char* name;
    PointState a, b;
    Vec2 f;
  };
  const Case cases[] = {
      {"stretched, moving", {{3, 4}, {1, 0}}, {{0, 0}, {0, 2}}, {-18004, -23972}},
      {"ends swapped: the opposite pull", {{0, 0}, {0, 2}}, {{3, 4}, {1, 0}}, {18004, 23972}},
      {"compressed at rest pushes apart", {{0.6, 0.8}, {0, 0}}, {{0, 0}, {0, 0}}, {6000, 8000}},
      // Only the damping of the relative velocity has a meaning without a direction.
      {"zero length, moving", {{7, 7}, {1, 0}}, {{7, 7}, {0, 2}}, {-10, 20}},
      {"zero length, at rest", {{7, 7}, {0, 0}}, {{7, 7}, {0, 0}}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec2 f = ec::ChainSpringAccel(c.a, c.b, spring);
    EXPECT_NEAR(f.x, c.f.x, 1e-9);
    EXPECT_NEAR(f.y, c.f.y, 1e-9);
  }
  // The law reads the scene's stiffness and damping, not the spring's copies.
  spring.k = 1;
  spring.c = 0;
  const Vec2 f = ec::ChainSpringAccel(cases[0].a, cases[0].b, spring);
  EXPECT_NEAR(f.x, -18004, 1e-9);
}

// Pinned point 0 (mass 0) and a free point 1 of mass 2 at (3, 4) moving (1, -2), on a spring of
// rest 2: f on point 0 is (18004, 23972) (as above, ends swapped), so point 1 takes -f / 2 plus
// gravity: acc = (-9002, -10986); vel = (1, -2) + h acc; pos += h vel with h = 0.000125.
TEST_F(ElasticChainTest, OneSubStepOnAHandWorkedPair) {
  ec::State t;  // nothing active but what the fixture switches on
  t.points[0] = {{0, 0}, {0, 0}, {0, 0}, 0};
  t.points[1] = {{3, 4}, {1, -2}, {0, 0}, 2};
  t.pointActive[0] = t.pointActive[1] = 1;
  t.springs[0] = {0, 1, 2, 10000, 10};
  t.springActive[0] = 1;
  ec::SubStep(t, 0.000125);

  const double vx = 1 - 0.000125 * 9002, vy = -2 - 0.000125 * 10986;
  EXPECT_NEAR(t.points[1].vel.x, vx, 1e-12);
  EXPECT_NEAR(t.points[1].vel.y, vy, 1e-12);
  EXPECT_NEAR(t.points[1].pos.x, 3 + 0.000125 * vx, 1e-12);
  EXPECT_NEAR(t.points[1].pos.y, 4 + 0.000125 * vy, 1e-12);
  EXPECT_EQ(t.points[1].acc.x, 0);  // cleared once integrated
  EXPECT_EQ(t.points[1].acc.y, 0);
  // The pinned point takes neither the pull nor gravity.
  EXPECT_EQ(t.points[0].pos.x, 0);
  EXPECT_EQ(t.points[0].pos.y, 0);
  EXPECT_EQ(t.points[0].vel.y, 0);
}

// At rest on springs of their rest length, only gravity acts on the first sub-step.
TEST_F(ElasticChainTest, FirstSubStepIsGravityOnTheFreePointsOnly) {
  ec::SubStep(s, 0.000125);
  for (int i = 0; i < ec::kPointCount; ++i) {
    SCOPED_TRACE(i);
    const bool free = i != 0 && i != 7;
    EXPECT_EQ(s.points[i].vel.x, 0);
    EXPECT_EQ(s.points[i].vel.y, free ? 0.125 : 0);
    EXPECT_EQ(s.points[i].pos.x, 50 + 87.375 * i);
    EXPECT_EQ(s.points[i].pos.y, free ? 149.5 + 0.125 * 0.000125 : 149.5);
  }
}

TEST_F(ElasticChainTest, EndsStayPutPointZeroIntegratedPointSevenNot) {
  for (int f = 0; f < 200; ++f) ASSERT_TRUE(ec::Frame(s));
  EXPECT_EQ(s.points[0].pos.x, 50);
  EXPECT_EQ(s.points[0].pos.y, 149.5);
  EXPECT_EQ(s.points[7].pos.x, 661.625);
  EXPECT_EQ(s.points[7].pos.y, 149.5);
  EXPECT_GT(s.points[3].pos.y, 160);  // the middle sags

  // Given a velocity, point 0 is carried by it and point 7 is not.
  s.points[0].vel = {8000, 0};
  s.points[7].vel = {8000, 0};
  ec::SubStep(s, 0.000125);
  EXPECT_EQ(s.points[0].pos.x, 51);
  EXPECT_EQ(s.points[7].pos.x, 661.625);
}

TEST_F(ElasticChainTest, PickMovesTheNearestPointWithTheLeftButtonAlone) {
  struct Case {
    const char* name;
    int buttons;
    Vec2 p4, p5;
    int moved;
  };
  // The pointer at (305, 300): points 4 and 5 placed around it.
  const Case cases[] = {
      {"nearer point", 1, {303, 300}, {310, 300}, 4},
      {"nearer point, higher index", 1, {290, 300}, {306, 301}, 5},
      {"tie goes to the lower index", 1, {300, 300}, {310, 300}, 4},
      {"tie, positions swapped", 1, {310, 300}, {300, 300}, 4},
      {"left with right", 3, {303, 300}, {310, 300}, -1},
      {"left with Shift", 1 | 8, {303, 300}, {310, 300}, -1},
      {"right alone", 2, {303, 300}, {310, 300}, -1},
      {"no button", 0, {303, 300}, {310, 300}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ec::State t = s;
    t.points[4].pos = c.p4;
    t.points[5].pos = c.p5;
    t.points[4].vel = {7, 8};
    EXPECT_EQ(ec::NearestPointPick(t, 305, 300, c.buttons), c.moved);
    EXPECT_EQ(t.points[4].vel.x, 7);  // velocity is never touched
    for (int i = 0; i < ec::kPointCount; ++i) {
      const Vec2 before = i == 4 ? c.p4 : i == 5 ? c.p5 : s.points[i].pos;
      const bool moved = i == c.moved;
      EXPECT_EQ(t.points[i].pos.x, moved ? 305 : before.x) << i;
      EXPECT_EQ(t.points[i].pos.y, moved ? 300 : before.y) << i;
    }
  }
}

TEST_F(ElasticChainTest, DraggedEndStaysWhereReleasedAndHeldPointKeepsItsVelocity) {
  testhooks::InjectMouse(20, 400, 1);  // nearest: point 0
  for (int f = 0; f < 3; ++f) ASSERT_TRUE(ec::Frame(s));
  EXPECT_EQ(s.points[0].pos.x, 20);
  EXPECT_EQ(s.points[0].pos.y, 400);
  testhooks::InjectMouse(500, 500, 0);
  for (int f = 0; f < 50; ++f) ASSERT_TRUE(ec::Frame(s));
  EXPECT_EQ(s.points[0].pos.x, 20);
  EXPECT_EQ(s.points[0].pos.y, 400);
  EXPECT_GT(s.points[1].pos.y, 200);  // pulled toward the new place

  // A free point held still gathers velocity from gravity and springs, and leaves with it.
  const Vec2 hold{s.points[4].pos.x, s.points[4].pos.y};
  testhooks::InjectMouse(RoundPixel(hold.x), RoundPixel(hold.y), 1);
  for (int f = 0; f < 5; ++f) {
    ASSERT_TRUE(ec::Frame(s));
    EXPECT_EQ(s.points[4].pos.x, RoundPixel(hold.x));
    EXPECT_EQ(s.points[4].pos.y, RoundPixel(hold.y));
  }
  const Vec2 vel = s.points[4].vel;
  EXPECT_NE(vel.y, 0);
  testhooks::InjectMouse(0, 0, 0);
  const Vec2 pos = s.points[4].pos;
  ec::SubStep(s, 0.000125);
  EXPECT_NEAR(s.points[4].pos.x - pos.x, 0.000125 * vel.x, 0.01);
  EXPECT_NEAR(s.points[4].pos.y - pos.y, 0.000125 * vel.y, 0.01);
}

TEST_F(ElasticChainTest, DrawsBandsAndDoubleCirclesIntoTheHiddenPage) {
  ASSERT_TRUE(ec::Frame(s));
  EXPECT_EQ(testhooks::DrawPageIndex(), 0);
  EXPECT_EQ(testhooks::ShownPageIndex(), 1);
  const auto page = testhooks::ReadPage(0);
  // Point 0 at (50, 149.5) is drawn at (50, 150): white ring of radius 3 around a green one of 2.
  EXPECT_TRUE(page.Is(53, 150, 255, 255, 255));
  EXPECT_TRUE(page.Is(47, 150, 255, 255, 255));
  EXPECT_TRUE(page.Is(52, 150, 0, 128, 0));
  EXPECT_TRUE(page.Is(50, 148, 0, 128, 0));
  EXPECT_TRUE(page.Is(51, 150, 0, 0, 0));
  // Bands rest / 8 wide (half the rest length passed, a quarter of it drawn).
  for (int j = 0; j < ec::kSpringCount; ++j) {
    const Vec2 a = s.points[j].pos, b = s.points[j + 1].pos;
    const auto corners = SpringBandCorners(a, b, 87.375 / 8);
    EXPECT_TRUE(page.Is(corners[2].x, corners[2].y, 144, 238, 144)) << j;
    EXPECT_TRUE(page.Is(RoundPixel((a.x + b.x) / 2), corners[0].y, 144, 238, 144)) << j;
  }
  EXPECT_TRUE(page.Is(400, 400, 0, 0, 0));
  ASSERT_TRUE(ec::Frame(s));
  EXPECT_EQ(testhooks::DrawPageIndex(), 1);
  EXPECT_EQ(testhooks::ShownPageIndex(), 0);
}

TEST_F(ElasticChainTest, OneKeyCodeAFrameAndOnlyEscEnds) {
  testhooks::InjectKeyCodes({0, 72, 0, 107, 'x', 27});
  for (int f = 0; f < 5; ++f) ASSERT_TRUE(ec::Frame(s)) << f;
  EXPECT_EQ(s.key, 'x');
  EXPECT_FALSE(ec::Frame(s));
  EXPECT_TRUE(ec::Frame(s));  // nothing waits: runs on
}

TEST(ElasticChainProgram, EscEndsTheProgramWithExitCodeZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testhooks::EnterTestMode();
        testhooks::InjectKeyCodes({'q', 0, 75, 27});
        ElasticChain();
      },
      testing::ExitedWithCode(0), "");
}

// Drags of any point anywhere, pinned ends included, for a few thousand frames: no frame may trap.
TEST_F(ElasticChainTest, RandomInputNeverTrapsAndStaysFinite) {
  EnableFloatTraps();
  testsupport::RandomInputPlan plan;
  plan.keys = {{'a'}, {0, 72}, {0, 107}, {13}, {32}};
  const int frames =
      testsupport::RunRandomInput(20261214, 4000, plan, [&] { return ec::Frame(s); });
  MaskFloatTraps();
  EXPECT_EQ(frames, 4000);
  for (int i = 0; i < ec::kPointCount; ++i) {
    EXPECT_TRUE(std::isfinite(s.points[i].pos.x) && std::isfinite(s.points[i].pos.y)) << i;
    EXPECT_TRUE(std::isfinite(s.points[i].vel.x) && std::isfinite(s.points[i].vel.y)) << i;
  }
}

}  // namespace
