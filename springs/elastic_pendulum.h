// The elastic pendulum: one bob on a damped spring from a fixed pivot at the window centre, no
// gravity, advanced by four sub-steps a frame of symplectic Euler or classic Runge-Kutta (Enter
// switches), drawn as a band, a fading trail, the bob, the pivot and a label naming the integrator.
// Space kicks the bob outwards, the arrows nudge it, Esc ends the program.
#pragma once

#include <array>
#include <cstdint>

#include "springs/vectors.h"

namespace elastic_pendulum {

constexpr double kRestLength = 150;
constexpr double kStiffness = 100000;
constexpr double kDamping = 0.9995;
constexpr int kSubSteps = 4;
constexpr int kTrailLength = 256;
constexpr double kBandWidth = 64;
constexpr double kKickSpeed = 5000;
constexpr double kNudgeSpeed = 10;
constexpr int kPauseMs = 20;

constexpr int32_t kSymplecticEuler = 0;
constexpr int32_t kRungeKutta4 = 1;

// The rates of one Runge-Kutta stage, in the order of a PointState.
struct Rate {
  double posX = 0;
  double posY = 0;
  double velX = 0;
  double velY = 0;
};

struct State {
  PointState bob;    // unit mass
  PointState pivot;  // at the window centre, never moved
  // Past bob positions, entry 0 the newest.
  std::array<double, kTrailLength> trailX{};
  std::array<double, kTrailLength> trailY{};
  int32_t integrator = kSymplecticEuler;  // IntegratorKind
  int16_t page = 0;
  double dt = 0;
  int key = 0;  // the key read in the last frame (0 when none)
};

// Acceleration of body under the damped spring from anchor (unit mass). With the body exactly on
// the anchor the spring has no direction: the acceleration is then (0, 0), so neither integrator
// ever divides by the zero length and the bob coasts off the pivot on its velocity.
Vec2 PendulumSpringAccel(const PointState& anchor, const PointState& body);
// The rates at z = y + s prev (each component): (z.vel, PendulumSpringAccel(anchor, z)).
Rate StageDerivative(const PointState& anchor, const PointState& y, double s, const Rate& prev);

// One sub-step of length h: velocity first, then the position with the new velocity.
void SymplecticEulerStep(PointState& bob, const PointState& pivot, double h);
// One classic fourth-order Runge-Kutta sub-step of length h.
void RungeKutta4Step(PointState& bob, const PointState& pivot, double h);
// Entry 0 takes the bob's position, the older entries shift up by one (the oldest drops out).
void UpdateTrail(State& s);

void Setup(State& s);
// One frame; false once Esc was read (after the whole frame, pause included).
bool Frame(State& s);

}  // namespace elastic_pendulum

// The program: set-up, frames until Esc, then the window is closed and the process ends.
void ElasticPendulum();
