// The pendulum program driven headless: start state, frames of both integrators, keys, drawing,
// end.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <vector>

#include "platform/fp_env.h"
#include "platform/graph.h"
#include "platform/numbers.h"
#include "platform/test_hooks.h"
#include "springs/elastic_pendulum.h"
#include "tests/support/random_input.h"

namespace ep = elastic_pendulum;

namespace {

// One frame (four sub-steps of 1/240) from the start state, worked out separately with 50-digit
// decimal arithmetic.
struct FrameResult {
  double px, py, vx, vy;
};
constexpr FrameResult kEulerFrame{336.5768618441, 531.1697509635, 1382.197323300, 22846.41947870};
constexpr FrameResult kRungeKuttaFrame{325.7287549405, 435.4827994387, 937.7817687325,
                                       26971.60284944};

void ExpectBob(const PointState& bob, const FrameResult& r) {
  EXPECT_NEAR(bob.pos.x, r.px, 1e-9 * std::fabs(r.px));
  EXPECT_NEAR(bob.pos.y, r.py, 1e-9 * std::fabs(r.py));
  EXPECT_NEAR(bob.vel.x, r.vx, 1e-9 * std::fabs(r.vx));
  EXPECT_NEAR(bob.vel.y, r.vy, 1e-9 * std::fabs(r.vy));
}

int WhitePixelsIn(const testhooks::RgbImage& img, int x1, int x2, int y1, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += img.Is(x, y, 255, 255, 255);
  return n;
}

class ElasticPendulumTest : public testing::Test {
 protected:
  void SetUp() override {
    testhooks::EnterTestMode();
    ep::Setup(s);
  }
  ep::State s;
};

TEST_F(ElasticPendulumTest, StartState) {
  EXPECT_EQ(WindowMaxX(), 639);
  EXPECT_EQ(WindowMaxY(), 479);
  EXPECT_EQ(s.bob.pos.x, 319.5);
  EXPECT_EQ(s.bob.pos.y, 499.5);
  EXPECT_EQ(s.bob.vel.x, 50);
  EXPECT_EQ(s.bob.vel.y, 0);
  EXPECT_EQ(s.pivot.pos.x, 319.5);
  EXPECT_EQ(s.pivot.pos.y, 239.5);
  EXPECT_EQ(s.pivot.vel.x, 0);
  EXPECT_EQ(s.pivot.vel.y, 0);
  for (int i = 0; i < ep::kTrailLength; ++i) {
    EXPECT_EQ(s.trailX[i], 319.5);
    EXPECT_EQ(s.trailY[i], 499.5);
  }
  EXPECT_EQ(s.integrator, ep::kSymplecticEuler);
  EXPECT_EQ(s.page, 0);
}

TEST_F(ElasticPendulumTest, OneFrameOfEachIntegrator) {
  ExpectBob(s.bob, {319.5, 499.5, 50, 0});
  ep::State rk = s;
  ASSERT_TRUE(ep::Frame(s));
  SCOPED_TRACE("symplectic Euler");
  ExpectBob(s.bob, kEulerFrame);
  // The trail's entries 0 and 1 take the new position; the rest still hold the start.
  EXPECT_EQ(s.trailX[1], s.bob.pos.x);
  EXPECT_EQ(s.trailY[2], 499.5);

  rk.integrator = ep::kRungeKutta4;
  ASSERT_TRUE(ep::Frame(rk));
  SCOPED_TRACE("Runge-Kutta");
  ExpectBob(rk.bob, kRungeKuttaFrame);
}

TEST_F(ElasticPendulumTest, EnterFlipsTheIntegratorAndTheLabelFollowsOneFrameLater) {
  // "INTEGRARE EULER" ends well before x = 165; "INTEGRARE RUNGE KUTTA" reaches past 200.
  testhooks::InjectKeyCodes({13});
  ASSERT_TRUE(ep::Frame(s));
  ExpectBob(s.bob, kEulerFrame);  // this frame's physics still ran with Euler
  EXPECT_EQ(s.integrator, ep::kRungeKutta4);
  auto page = testhooks::ReadPage(s.page);
  EXPECT_GT(WhitePixelsIn(page, 10, 150, 10, 26), 50);
  EXPECT_EQ(WhitePixelsIn(page, 165, 205, 10, 26), 0);

  // The next frame continues from the same bob state with Runge-Kutta and names it.
  PointState expected = s.bob;
  for (int i = 0; i < ep::kSubSteps; ++i) ep::RungeKutta4Step(expected, s.pivot, s.dt / 4);
  ASSERT_TRUE(ep::Frame(s));
  EXPECT_EQ(s.bob.pos.x, expected.pos.x);
  EXPECT_EQ(s.bob.pos.y, expected.pos.y);
  EXPECT_EQ(s.bob.vel.x, expected.vel.x);
  EXPECT_EQ(s.bob.vel.y, expected.vel.y);
  page = testhooks::ReadPage(s.page);
  EXPECT_GT(WhitePixelsIn(page, 165, 205, 10, 26), 20);

  testhooks::InjectKeyCodes({13});
  ASSERT_TRUE(ep::Frame(s));
  EXPECT_EQ(s.integrator, ep::kSymplecticEuler);
}

// Keys act after the physics, so a keyed frame ends at the same position as an unkeyed one and
// differs only in velocity.
TEST_F(ElasticPendulumTest, KeysKickOrNudgeTheBobOneKeyPerFrame) {
  ep::State base = s;
  ASSERT_TRUE(ep::Frame(base));
  const double cx = 319.5, cy = 239.5;
  const double len = std::hypot(base.bob.pos.x - cx, base.bob.pos.y - cy);
  const Vec2 out{(base.bob.pos.x - cx) / len, (base.bob.pos.y - cy) / len};

  struct Case {
    const char* name;
    std::vector<int> codes;
    Vec2 dv;
  };
  const Case cases[] = {
      {"Space kicks 5010 outwards", {32}, {5010 * out.x, 5010 * out.y}},
      {"Up", {0, 72}, {0, -10}},
      {"Down", {0, 80}, {0, 10}},
      {"Left", {0, 75}, {-10, 0}},
      {"Right", {0, 77}, {10, 0}},
      {"typed H acts as Up", {'H'}, {0, -10}},
      {"typed P acts as Down", {'P'}, {0, 10}},
      {"typed K acts as Left", {'K'}, {-10, 0}},
      {"typed M acts as Right", {'M'}, {10, 0}},
      {"close box pair is ignored", {0, 107}, {0, 0}},
      {"other key", {'a'}, {0, 0}},
      {"second Up waits for the next frame", {0, 72, 0, 72}, {0, -10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testhooks::EnterTestMode();
    ep::State k;
    ep::Setup(k);
    testhooks::InjectKeyCodes(c.codes);
    ASSERT_TRUE(ep::Frame(k));
    EXPECT_EQ(k.bob.pos.x, base.bob.pos.x);
    EXPECT_EQ(k.bob.pos.y, base.bob.pos.y);
    EXPECT_NEAR(k.bob.vel.x - base.bob.vel.x, c.dv.x, 1e-8);
    EXPECT_NEAR(k.bob.vel.y - base.bob.vel.y, c.dv.y, 1e-8);
    EXPECT_EQ(k.integrator, ep::kSymplecticEuler);
    EXPECT_EQ(KeyWaiting(), c.codes.size() == 4);
  }
}

TEST_F(ElasticPendulumTest, SpaceWithTheBobOnTheCentreChangesNothing) {
  s.bob = MakePointState(s.pivot.pos, MakeVector(0, 0));
  for (int kind : {ep::kSymplecticEuler, ep::kRungeKutta4}) {
    s.integrator = kind;
    testhooks::InjectKeyCodes({32});
    std::feclearexcept(FE_ALL_EXCEPT);
    ASSERT_TRUE(ep::Frame(s));
    EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW));
    EXPECT_EQ(s.bob.pos.x, 319.5);
    EXPECT_EQ(s.bob.pos.y, 239.5);
    EXPECT_EQ(s.bob.vel.x, 0);
    EXPECT_EQ(s.bob.vel.y, 0);
  }
}

TEST_F(ElasticPendulumTest, DrawsBandTrailBobPivotAndFlipsPages) {
  s.integrator = ep::kRungeKutta4;  // its first frame leaves the bob on screen
  ASSERT_TRUE(ep::Frame(s));
  EXPECT_EQ(testhooks::DrawPageIndex(), 1);
  EXPECT_EQ(testhooks::ShownPageIndex(), 0);
  const auto page = testhooks::ReadPage(1);

  for (const PixelPoint& c : SpringBandCorners(s.pivot.pos, s.bob.pos, 64))
    EXPECT_TRUE(page.Is(c.x, c.y, 144, 238, 144)) << "band corner " << c.x << "," << c.y;

  const int bx = RoundPixel(s.bob.pos.x), by = RoundPixel(s.bob.pos.y);
  ASSERT_EQ(bx, 326);
  ASSERT_EQ(by, 435);
  for (auto [dx, dy] : {std::pair{4, 0}, {-4, 0}, {0, 4}, {0, -4}})
    EXPECT_TRUE(page.Is(bx + dx, by + dy, 255, 255, 0)) << "bob " << dx << "," << dy;
  // The pivot at (319.5, 239.5) rounds to (320, 240).
  for (auto [dx, dy] : {std::pair{3, 0}, {-3, 0}, {0, 3}, {0, -3}})
    EXPECT_TRUE(page.Is(320 + dx, 240 + dy, 255, 0, 0)) << "pivot " << dx << "," << dy;

  // The trail runs from the start below the window up to the bob, near white this early.
  bool trail = false;
  for (int x = 315; x <= 330; ++x) {
    const uint8_t* p = page.At(x, 460);
    trail |= p[0] == p[1] && p[1] == p[2] && p[0] >= 240;
  }
  EXPECT_TRUE(trail);
  EXPECT_TRUE(page.Is(600, 400, 0, 0, 0));

  ASSERT_TRUE(ep::Frame(s));
  EXPECT_EQ(testhooks::DrawPageIndex(), 0);
  EXPECT_EQ(testhooks::ShownPageIndex(), 1);
}

TEST_F(ElasticPendulumTest, EscEndsTheFrameLoop) {
  testhooks::InjectKeyCodes({27});
  EXPECT_FALSE(ep::Frame(s));
  EXPECT_TRUE(ep::Frame(s));  // no key: keeps running
}

// Seeded random keys (every key but Esc, extended keys included) with the program's traps on: no
// frame ends with a run-time error and the bob stays finite.
TEST_F(ElasticPendulumTest, RandomKeysNeverTrap) {
  testsupport::RandomInputPlan plan;
  plan.keys = {{13}, {32}, {0, 72}, {0, 80}, {0, 75}, {0, 77}, {'x'}, {0, 107}};
  plan.keyChance = 0.9;
  plan.maxHold = 20;
  EnableFloatTraps();
  const int frames = testsupport::RunRandomInput(7, 4000, plan, [this] { return ep::Frame(s); });
  MaskFloatTraps();
  EXPECT_EQ(frames, 4000);
  EXPECT_TRUE(std::isfinite(s.bob.pos.x) && std::isfinite(s.bob.pos.y));
}

TEST(ElasticPendulumProgram, EscEndsTheProgramWithExitCodeZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testhooks::EnterTestMode();
        testhooks::InjectKeyCodes({'x', 0, 72, 27});
        ElasticPendulum();
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
