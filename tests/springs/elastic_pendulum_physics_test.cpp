// The pendulum's spring law, integrators and trail, without a window.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "springs/elastic_pendulum.h"

namespace ep = elastic_pendulum;

namespace {

TEST(PendulumSpringAccel, AlongTheSpringWithDampingOfTheStretchingSpeed) {
  struct Case {
    const char* name;
    PointState anchor, body;
    Vec2 expected;
  };
  const Case cases[] = {
      // Stretched to 260: pulled back with k (260 - 150).
      {"stretched", {{319.5, 239.5}, {0, 0}}, {{319.5, 499.5}, {50, 0}}, {0, -1.1e7}},
      // Compressed to 100: pushed away from the anchor.
      {"compressed", {{0, 0}, {0, 0}}, {{0, 100}, {0, 0}}, {0, 5e6}},
      // At rest length only the damping acts: c times the stretching speed.
      {"damping only", {{0, 0}, {0, 0}}, {{150, 0}, {10, 7}}, {-9.995, 0}},
      // The relative velocity counts, not the body's own.
      {"moving anchor", {{0, 0}, {10, 7}}, {{150, 0}, {10, 7}}, {0, 0}},
      // A 3-4-5 diagonal at length 200: 50 k along (-0.6, -0.8).
      {"diagonal", {{0, 0}, {0, 0}}, {{120, 160}, {0, 0}}, {-3e6, -4e6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec2 a = ep::PendulumSpringAccel(c.anchor, c.body);
    EXPECT_NEAR(a.x, c.expected.x, 1e-9 * (1 + std::fabs(c.expected.x)));
    EXPECT_NEAR(a.y, c.expected.y, 1e-9 * (1 + std::fabs(c.expected.y)));
  }
}

// With the bob exactly on the pivot the spring has no direction: neither integrator may divide by
// the zero length (a trapped invalid operation or division by zero ends the real program).
TEST(PendulumZeroDistance, BothIntegratorsStayFiniteWithoutRaisingExceptions) {
  const PointState pivot{{319.5, 239.5}, {0, 0}};
  const double h = 1.0 / 240;
  for (int kind : {ep::kSymplecticEuler, ep::kRungeKutta4}) {
    for (Vec2 vel : {Vec2{0, 0}, Vec2{30, 0}}) {
      SCOPED_TRACE(testing::Message() << "integrator " << kind << " vel.x " << vel.x);
      PointState bob{pivot.pos, vel};
      std::feclearexcept(FE_ALL_EXCEPT);
      for (int i = 0; i < 4; ++i) {
        if (kind == ep::kSymplecticEuler)
          ep::SymplecticEulerStep(bob, pivot, h);
        else
          ep::RungeKutta4Step(bob, pivot, h);
      }
      EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW));
      EXPECT_TRUE(std::isfinite(bob.pos.x) && std::isfinite(bob.pos.y));
      EXPECT_TRUE(std::isfinite(bob.vel.x) && std::isfinite(bob.vel.y));
      if (vel.x == 0) {  // no velocity and no force: the bob stays on the pivot
        EXPECT_EQ(bob.pos.x, pivot.pos.x);
        EXPECT_EQ(bob.pos.y, pivot.pos.y);
      } else {  // it coasts off the pivot and the spring pushes it further out
        EXPECT_GT(bob.pos.x, pivot.pos.x + 4 * h * vel.x);
      }
    }
  }
  // The first Euler sub-step from the pivot uses zero acceleration: the velocity is unchanged.
  PointState bob{pivot.pos, {30, 0}};
  ep::SymplecticEulerStep(bob, pivot, h);
  EXPECT_EQ(bob.vel.x, 30);
  EXPECT_DOUBLE_EQ(bob.pos.x, 319.5 + 30 * h);
}

TEST(PendulumTrail, NewestInEntriesZeroAndOneOlderShiftedUp) {
  ep::State s;
  for (int i = 0; i < ep::kTrailLength; ++i) {
    s.trailX[i] = i;
    s.trailY[i] = -i;
  }
  s.bob.pos = {1000, 2000};
  ep::UpdateTrail(s);
  EXPECT_EQ(s.trailX[0], 1000);
  EXPECT_EQ(s.trailY[0], 2000);
  EXPECT_EQ(s.trailX[1], 1000);
  EXPECT_EQ(s.trailY[1], 2000);
  for (int i = 2; i < ep::kTrailLength; ++i) {
    EXPECT_EQ(s.trailX[i], i - 1) << i;
    EXPECT_EQ(s.trailY[i], -(i - 1)) << i;
  }
}

}  // namespace
