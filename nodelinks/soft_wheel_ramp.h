// soft_wheel_ramp: a random soft wheel of balls and springs in the middle of the window, a pinned
// ramp, two loose balls and a pendulum, falling, rolling and colliding. The left button grabs
// balls, Enter builds a new random scene, Space switches the springs of the next wheel between
// solid and see-through, Esc ends.
#pragma once

#include <array>
#include <cstdint>

#include "nodelinks/ring_recipe.h"

namespace soft_wheel_ramp {

inline constexpr int32_t kBallSlots = 101;
inline constexpr int32_t kSpringSlots = 201;
inline constexpr double kRetention = 0.9999;  // the share of the velocity a ball keeps a frame
inline constexpr double kStiffness = 0.1;
inline constexpr double kGravity = 0.00981;
inline constexpr int kPauseMs = 4;

struct WheelBall {
  double x = 0;
  double y = 0;
  double old_x = 0;
  double old_y = 0;
  double radius = 0;
  double mass = 0;  // 3 radius + 10
  double inv_mass = 0;
  double retention = 0;
  uint8_t pinned = 0;  // no Verlet step, no share of collision pushes; its inv_mass still counts
  uint8_t hits_balls = 0;
  uint8_t hits_links = 0;
};

struct WheelSpring {
  int32_t a = 0;
  int32_t b = 0;
  double rest = 0;
  double stiffness = 0;
  double strain = 0;  // the relative strain of its last relaxation
  uint8_t solid = 0;  // balls collide with it
};

// The four random draws of a new scene (rim balls 2 to 16).
using SceneDraws = RingDraws;

struct State {
  std::array<WheelBall, kBallSlots> balls{};
  std::array<WheelSpring, kSpringSlots> springs{};
  int32_t ball_count = 0;
  int32_t spring_count = 0;
  uint8_t solid_springs = 0;  // SolidSprings: given to each new wheel's springs; picks the colour
  double g = kGravity;
  int32_t page = 0;
  int key = 0;  // the key code of the last frame, 0 when none
};

// Ball i at rest at (x, y) with that radius, its mass, inverse mass and retention, and the flags.
void PlaceBall(State& s, int32_t i, bool pinned, bool hits_balls, double x, double y, double radius,
               bool hits_links);
// Spring l joins balls a and b at their current distance.
void PlaceSpring(State& s, int32_t l, int32_t a, int32_t b, uint8_t solid);
// The wheel from ball 0 and spring 0: n rim balls of radius 5 on the circle of radius R about
// (cx, cy), a centre ball n when spoke_roll > 10; rim springs (i, i + 1 mod n), then for each i a
// chord (i, i + step mod n) when step > 1 followed by a spoke (i, n) when spoke_roll > 10.
void BuildWheel(State& s, int n, int step, int spoke_roll, double cx, double cy, double R,
                uint8_t solid);

// The four draws of a ring with 2 to 16 rim balls.
SceneDraws DrawScene();
// Gravity, empty tables, the wheel from the draws, the ramp, the loose balls and the pendulum.
void BuildScene(State& s, const SceneDraws& draws);
// A new scene: the generator seeded from the clock, then the draws and the scene.
void NewScene(State& s);

// The per-frame rules.
void CollideBalls(State& s, int32_t i, int32_t j);
void CollideBallSpring(State& s, int32_t i, int32_t l);
void MoveBall(State& s, int32_t i);
void RelaxSpring(State& s, int32_t l);
// The physics of one frame: every ball collided, moved and clamped in turn, then every spring
// relaxed.
void StepPhysics(State& s);

void Setup(State& s);
// One frame; false once Esc has been read.
bool Frame(State& s);

}  // namespace soft_wheel_ramp

void SoftWheelRamp();
