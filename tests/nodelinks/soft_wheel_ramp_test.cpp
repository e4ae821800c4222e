// The soft-wheel ramp driven headless: the wheel's recipe, the scene, the ball and spring rules,
// the keys, the colours and a long run of random input with the program's traps on.
#include "nodelinks/soft_wheel_ramp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "platform/fp_env.h"
#include "platform/graph.h"
#include "platform/runtime.h"
#include "platform/test_hooks.h"
#include "tests/support/random_input.h"

namespace swr = soft_wheel_ramp;

namespace {

class SoftWheelRampTest : public testing::Test {
 protected:
  void SetUp() override {
    testhooks::EnterTestMode();
    testhooks::InjectMouse(0, 0, 0);
    swr::Setup(*s);
  }
  void TearDown() override {
    MaskFloatTraps();
    testhooks::ClearInput();
    CloseGraphWindow();
  }
  // A scene from fixed draws.
  void Build(int n, int roll, int radius, int step) {
    swr::BuildScene(*s, {n, roll, radius, step});
  }
  std::unique_ptr<swr::State> s = std::make_unique<swr::State>();
};

using Pairs = std::vector<std::pair<int, int>>;

Pairs Springs(const swr::State& s, int from, int to) {
  Pairs p;
  for (int l = from; l < to; ++l) p.emplace_back(s.springs[l].a, s.springs[l].b);
  return p;
}

// The wheel's springs in their order for fixed draws: the rim, then per rim ball a chord (step > 1)
// followed by a spoke (roll 11).
TEST_F(SoftWheelRampTest, BuildWheelCountsAndSpringOrder) {
  struct Case {
    const char* name;
    int n, step, roll;
    int balls;
    Pairs springs;
  } cases[] = {
      {"step 1: rim only", 4, 1, 10, 4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}},
      {"step 2 of 5: rim then chords",
       5,
       2,
       0,
       5,
       {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {0, 2}, {1, 3}, {2, 4}, {3, 0}, {4, 1}}},
      {"spokes: chord then spoke for each ball",
       3,
       1,
       11,
       4,
       {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}}},
      {"n = 2: two rim springs between the same balls", 2, 1, 0, 2, {{0, 1}, {1, 0}}},
      {"even n, step n / 2: every chord twice",
       4,
       2,
       11,
       5,
       {{0, 1},
        {1, 2},
        {2, 3},
        {3, 0},
        {0, 2},
        {0, 4},
        {1, 3},
        {1, 4},
        {2, 0},
        {2, 4},
        {3, 1},
        {3, 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    swr::BuildWheel(*s, c.n, c.step, c.roll, 399.5, 299.5, 50, 1);
    ASSERT_EQ(s->ball_count, c.balls);
    EXPECT_EQ(Springs(*s, 0, s->spring_count), c.springs);
    for (int i = 0; i < c.n; ++i) {
      EXPECT_NEAR(std::hypot(s->balls[i].x - 399.5, s->balls[i].y - 299.5), 50, 1e-12);
      EXPECT_EQ(s->balls[i].radius, 5);
      EXPECT_EQ(s->balls[i].mass, 25);
      EXPECT_EQ(s->balls[i].old_x, s->balls[i].x);
    }
    EXPECT_EQ(s->balls[1].y, 299.5 + 50 * std::sin(2 * M_PI / c.n)) << "clockwise from angle 0";
    for (int l = 0; l < s->spring_count; ++l) {
      const swr::WheelSpring& sp = s->springs[l];
      EXPECT_NEAR(
          sp.rest,
          std::hypot(s->balls[sp.a].x - s->balls[sp.b].x, s->balls[sp.a].y - s->balls[sp.b].y),
          1e-12);
      EXPECT_EQ(sp.stiffness, 0.1);
      EXPECT_EQ(sp.solid, 1);
    }
  }
}

// The four draws in their order: n, spoke roll, radius, step (which depends on n).
TEST_F(SoftWheelRampTest, SceneDrawsInOrderAndTheRestOfTheScene) {
  SeedRandom(3);
  const int n = RandomBelow(15) + 2, roll = RandomBelow(12), radius = RandomBelow(40) + 30;
  const int step = RandomBelow(n / 2) + 1;
  SeedRandom(3);
  const swr::SceneDraws d = swr::DrawScene();
  EXPECT_EQ(d.n, n);
  EXPECT_EQ(d.spoke_roll, roll);
  EXPECT_EQ(d.radius, radius);
  EXPECT_EQ(d.step, step);

  Build(5, 0, 40, 1);  // 5 wheel balls, 5 springs
  ASSERT_EQ(s->ball_count, 11);
  ASSERT_EQ(s->spring_count, 7);
  struct Ball {
    double x, y, radius;
    bool pinned;
  } want[] = {{0, 299.5, 5, true},       {799, 599, 5, true},      {399.5, 119.8, 10, false},
              {439.5, 119.8, 20, false}, {159.8, 119.8, 10, true}, {799 / 3.0, 119.8, 10, false}};
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const swr::WheelBall& b = s->balls[5 + k];
    EXPECT_DOUBLE_EQ(b.x, want[k].x);
    EXPECT_DOUBLE_EQ(b.y, want[k].y);
    EXPECT_EQ(b.radius, want[k].radius);
    EXPECT_EQ(b.pinned != 0, want[k].pinned);
    EXPECT_TRUE(b.hits_balls && b.hits_links);
  }
  EXPECT_EQ(Springs(*s, 5, 7), (Pairs{{6, 5}, {10, 9}}));  // ramp, pendulum string
  EXPECT_EQ(s->springs[5].solid, 1);
  EXPECT_EQ(s->springs[6].solid, 1);
  EXPECT_EQ(s->springs[0].solid, 0) << "SolidSprings is 0 at start";
  EXPECT_EQ(s->g, 0.00981);
}

TEST_F(SoftWheelRampTest, FirstFrameClampsTheRampEnds) {
  Build(3, 0, 30, 1);
  testhooks::InjectMouse(700, 20, 0);
  ASSERT_TRUE(swr::Frame(*s));
  EXPECT_EQ(s->balls[3].x, 5);
  EXPECT_EQ(s->balls[3].y, 299.5);
  EXPECT_EQ(s->balls[4].x, 794);
  EXPECT_EQ(s->balls[4].y, 594);
  EXPECT_EQ(s->balls[4].old_x, 799) << "the clamp leaves the old position alone";
}

// A ball whose last move crossed a solid spring, by no more than its radius along each axis, is
// put 2 pixels back along the move and its velocity halved; a faster one is left to the capsule
// push, which acts only within the radius; a see-through spring lets any ball pass.
TEST_F(SoftWheelRampTest, SweptTestAndCapsulePush) {
  struct Case {
    const char* name;
    uint8_t solid;
    double oldY, y;  // the ball's move, at x = 400, across the spring y = 300
    double wantY, wantOldY;
  } cases[] = {
      // Put back to 298 with old at the midpoint 297, then pushed off to the radius by the capsule.
      {"crossed slowly: 2 px back", 1, 296, 303, 290, 297},
      {"too fast for the sweep, beyond the radius", 1, 280, 320, 320, 280},
      {"see-through", 0, 296, 303, 303, 296},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s->ball_count = 3;
    swr::PlaceBall(*s, 0, true, true, 300, 300, 5, true);
    swr::PlaceBall(*s, 1, true, true, 500, 300, 5, true);
    swr::PlaceSpring(*s, 0, 0, 1, c.solid);
    swr::PlaceBall(*s, 2, false, true, 400, c.y, 10, true);
    s->balls[2].old_y = c.oldY;
    swr::CollideBallSpring(*s, 2, 0);
    EXPECT_DOUBLE_EQ(s->balls[2].y, c.wantY);
    EXPECT_DOUBLE_EQ(s->balls[2].old_y, c.wantOldY);
    EXPECT_EQ(s->balls[2].x, 400);
    EXPECT_EQ(s->balls[0].y, 300) << "pinned ends stay";
  }

  // The capsule push: a free ball 4 px from the middle of a free spring moves the whole
  // penetration (1 px) away; each end moves half of it times its share (t = 1/2) the other way.
  s->ball_count = 3;
  swr::PlaceBall(*s, 0, false, true, 300, 300, 5, true);
  swr::PlaceBall(*s, 1, false, true, 500, 300, 5, true);
  swr::PlaceSpring(*s, 0, 0, 1, 1);
  swr::PlaceBall(*s, 2, false, true, 400, 296, 5, true);
  swr::CollideBallSpring(*s, 2, 0);
  EXPECT_DOUBLE_EQ(s->balls[2].y, 295);
  EXPECT_DOUBLE_EQ(s->balls[0].y, 300.25);
  EXPECT_DOUBLE_EQ(s->balls[1].y, 300.25);
}

// Two free balls each move half the overlap; against a pinned ball the free one moves all of it.
TEST_F(SoftWheelRampTest, BallsShareTheOverlap) {
  for (bool pinned : {false, true}) {
    SCOPED_TRACE(pinned);
    swr::PlaceBall(*s, 0, false, true, 100, 100, 10, true);
    swr::PlaceBall(*s, 1, pinned, true, 116, 100, 10, true);
    swr::CollideBalls(*s, 0, 1);
    EXPECT_DOUBLE_EQ(s->balls[0].x, pinned ? 96 : 98);
    EXPECT_DOUBLE_EQ(s->balls[1].x, pinned ? 116 : 118);
  }
}

// The pendulum string relaxes 0.5 % of its length error towards the pinned pivot of equal mass.
TEST_F(SoftWheelRampTest, SpringRelaxation) {
  swr::PlaceBall(*s, 0, false, true, 200, 100, 10, true);
  swr::PlaceBall(*s, 1, true, true, 100, 100, 10, true);
  swr::PlaceSpring(*s, 0, 0, 1, 1);
  s->balls[0].x = 300;  // stretched from 100 to 200
  swr::RelaxSpring(*s, 0);
  EXPECT_DOUBLE_EQ(s->springs[0].strain, -0.5);
  EXPECT_DOUBLE_EQ(s->balls[0].x, 299.5);
  EXPECT_EQ(s->balls[1].x, 100);
}

// Grabbing the pinned pivot moves it onto the pointer; the bob follows through its string.
TEST_F(SoftWheelRampTest, GrabbingThePinnedPivotMovesIt) {
  const int pivot = 7, bob = 8;
  double bobX[2];
  for (bool grab : {false, true}) {
    Build(3, 0, 30, 1);
    ASSERT_EQ(s->balls[pivot].x, 159.8);
    for (int f = 0; f < 60; ++f) {
      // Ten pixels a frame to the right, within the grab's reach (radius + 5) of the pivot.
      const int x = 160 + 10 * std::min(f, 20);
      testhooks::InjectMouse(x, 120, grab ? 1 : 0);
      swr::Frame(*s);
      if (grab) {
        ASSERT_EQ(s->balls[pivot].x, x);
        ASSERT_EQ(s->balls[pivot].y, 120);
      }
    }
    bobX[grab] = s->balls[bob].x;
  }
  EXPECT_GT(bobX[1], bobX[0] + 20) << "pulled along by the string";
}

// Space switches the colour at once but the solidity only of the next wheel; codes queued behind
// Space are dropped; Enter builds a new scene with the flag; Esc ends.
TEST_F(SoftWheelRampTest, SpaceEnterAndEsc) {
  Build(4, 0, 40, 1);
  testhooks::InjectMouse(700, 20, 0);
  testhooks::InjectKeyCodes({32, 13});
  ASSERT_TRUE(swr::Frame(*s));
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(s->solid_springs, 1);
  EXPECT_EQ(s->springs[0].solid, 0) << "the wheel stays see-through";
  EXPECT_EQ(s->ball_count, 10) << "the queued Enter was dropped";
  // The drawing colour is yellow now: the ramp's pinned right end, radius 5 about (794, 594).
  ASSERT_TRUE(swr::Frame(*s));
  auto page = testhooks::ReadPage(testhooks::DrawPageIndex());
  EXPECT_TRUE(page.Is(794, 589, 255, 255, 0));

  testhooks::InjectKeyCodes({13});
  ASSERT_TRUE(swr::Frame(*s));
  EXPECT_EQ(s->springs[0].solid, 1) << "the new wheel is solid";
  testhooks::InjectKeyCodes({32});
  ASSERT_TRUE(swr::Frame(*s));  // drawn before the key is read
  ASSERT_TRUE(swr::Frame(*s));
  page = testhooks::ReadPage(testhooks::DrawPageIndex());
  EXPECT_TRUE(page.Is(794, 589, 255, 255, 255));

  testhooks::InjectKeyCodes({0, 107});  // the close box does nothing
  EXPECT_TRUE(swr::Frame(*s));
  testhooks::InjectKeyCodes({27});
  EXPECT_FALSE(swr::Frame(*s));
}

// Random input with the traps on: grabs anywhere, new scenes, Space. No frame may end with a
// run-time error, and no ball runs away (the clamp comes before the springs relax, so a ball may
// stand a little outside the window).
TEST_F(SoftWheelRampTest, RandomInputNeverTraps) {
  testsupport::RandomInputPlan plan;
  plan.keys = {{13}, {32}, {32, 13}, {0, 72}, {0, 107}};
  plan.keyChance = 0.15;
  EnableFloatTraps();
  for (uint32_t seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    testsupport::RunRandomInput(seed, 3000, plan, [&] {
      const bool going = swr::Frame(*s);
      for (int i = 0; i < s->ball_count; ++i) {
        const swr::WheelBall& b = s->balls[i];
        EXPECT_TRUE(b.x >= -50 && b.x <= 849 && b.y >= -50 && b.y <= 649) << i;
      }
      return going && !HasFailure();
    });
  }
}

}  // namespace
