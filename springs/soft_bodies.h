// Soft bodies: ten small square bodies in a row above the floor and two round ones (21 and 11
// points) above them, made of mass points joined by springs. Every frame the points take a Verlet
// step under gravity, are clamped into four walls, pass once through the springs' relaxation and
// are pushed apart body against body by a separating-axis test over every ordered pair of bodies.
// Any mouse button drags the nearest point, the arrows nudge the 21-point body, Esc ends the
// program.
#pragma once

#include <array>
#include <cstdint>

namespace soft_bodies {

constexpr int kMaxPoints = 256;
constexpr int kMaxSprings = 512;
constexpr int kMaxBodies = 60;
constexpr int kMaxBodyPoints = 40;
constexpr int kMaxBodySprings = 41;

constexpr double kGravity = 0.005;
constexpr double kStepSquared = 0.25;  // the step h = 0.5, squared
constexpr double kBoxSide = 30;
constexpr double kRoundRadius = 50;
constexpr double kPickDistance = 1000;  // strictly less
constexpr double kPushStep = 2;         // per arrow key code
constexpr double kPushScale = 0.01;     // applied to the push before it moves the positions
constexpr double kLeastOverlapStart = 10000;

struct BodyPoint {
  double x = 0, y = 0;
  double old_x = 0, old_y = 0;  // position before the last step
  double acc_x = 0, acc_y = 0;
  int32_t body = 0;  // owning SoftBody
};

struct BodySpring {
  int32_t a = 0, b = 0;  // end points
  int32_t body = 0;      // owning SoftBody
  double rest = 0;       // distance of the ends when made
};

struct SoftBody {
  int32_t point_count = 0;
  int32_t spring_count = 0;
  std::array<int32_t, kMaxBodyPoints> points{};
  std::array<int32_t, kMaxBodySprings> springs{};
  double centre_x = 0, centre_y = 0;  // centroid of the points, refreshed before the collisions
};

struct State {
  std::array<BodyPoint, kMaxPoints> points{};
  int32_t pointCount = 0;
  std::array<BodySpring, kMaxSprings> springs{};
  int32_t springCount = 0;
  std::array<SoftBody, kMaxBodies> bodies{};
  int32_t bodyCount = 0;

  int32_t pushedBody = -1;      // PushedBody: the 21-point body, the only one the arrows move
  int32_t smallRoundBody = -1;  // SmallRoundBody: the 11-point body
  int32_t contactVertex = -1;   // ContactVertex: the vertex of the last pair resolved

  double leftWall = 10, topWall = 10, rightWall = 0, floor = 0;
  double pushX = 0, pushY = 0;
  uint8_t key = 0;  // the key code read in the last frame
  int16_t page = 0;
  int mouseX = 0, mouseY = 0, buttons = 0;
};

// Table builders. A point's owner is the body count when it is made, so only the body builders may
// call AddBodyPoint and AddBodySpring. No capacity is checked: the fixed scene stays far below it.
int32_t AddBodyPoint(State& s, double x, double y);
int32_t AddBodySpring(State& s, int32_t a, int32_t b, int32_t body);
// n points on a circle, the last on the first (the divisor of the angle is n - 1), joined in a ring
// with cross springs from the first half.
int32_t AddRoundBody(State& s, int32_t n, double cx, double cy, double r);
// Four corners from (x, y) clockwise, the four sides and both diagonals.
int32_t AddBoxBody(State& s, double x, double y, double w, double h);

// The frame's physics stages, in the order the frame runs them.
void PickNearestPoint(State& s);  // moves the nearest point to the pointer while any button is held
void ReadPushKey(State& s);       // reads one key code; an arrow sets the push
void ApplyGravityAndPush(State& s);
void VerletStep(State& s);
void WallClamp(State& s);
void ConstraintRelaxation(State& s);
void UpdateCentroids(State& s);
// Pushes the two bodies apart when no spring normal of either separates them: the body owning the
// edge of least overlap is pushed at that edge, the other at its deepest point, half the depth
// each.
void SeparatingAxisCollision(State& s, int32_t first, int32_t second);
// Every ordered pair of distinct bodies, (i, j) for each i and each j != i.
void CollisionPass(State& s);

void Setup(State& s);
void Draw(const State& s);
// One frame; false once Esc was read.
bool Frame(State& s);

}  // namespace soft_bodies

// The program: set-up, frames until Esc, then the window is closed and the process ends.
void SoftBodies();
