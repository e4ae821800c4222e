/*
 * Runs the spring-squares simulation. Setup fills the State with two braced squares. Each Frame
 * draws the current points and springs, runs SolverPass once or 101 times, and then handles the
 * mouse. In each SolverPass every spring acts on its two points first, either moving them directly
 * (relaxation) or adding to their gathered forces (force mode). Then every point takes a damped
 * Verlet step that uses up those forces. Points and springs live in fixed tables filled from index
 * 0 and named by index, so a spring's ends must be added before the spring.
 */
#include "springs/spring_squares.h"

#include <cmath>
#include <utility>

#include "platform/graph.h"
#include "platform/numbers.h"
#include "platform/runtime.h"
#include "springs/vectors.h"

namespace spring_squares {

// The old position equals the new one, so the point starts at rest. The returned index is how
// springs name it.
int32_t AddSquarePoint(State& s, double x, double y) {
  const int32_t i = s.pointCount;
  s.points[i] = SquarePoint{x, y, x, y, 0, 0};
  ++s.pointCount;
  return i;
}

// The rest length is the ends' current distance, so a new spring is unstressed. For example, (40,
// 40) to (180, 180) rests at about 198.0.
void AddSquareSpring(State& s, int32_t a, int32_t b, double stiffness) {
  const SquarePoint& pa = s.points[a];
  const SquarePoint& pb = s.points[b];
  const double rest = VectorDistance(MakeVector(pa.x, pa.y), MakeVector(pb.x, pb.y));
  s.springs[s.springCount] = SquareSpring{a, b, rest, 0, 0, stiffness};
  ++s.springCount;
}

namespace {

// The correction is error times stiffness, along the unit vector from b towards a. A stretched
// spring (error > 0) therefore draws the two ends together. For example, ends 110 apart with rest
// 100 and stiffness 0.5 give a correction of 5 along the line.
void ApplySpring(State& s, SquareSpring& spring, int32_t mode) {
  SquarePoint& a = s.points[spring.a];
  SquarePoint& b = s.points[spring.b];
  const long double dx = static_cast<long double>(a.x) - b.x;
  const long double dy = static_cast<long double>(a.y) - b.y;
  const long double length = std::sqrt(dx * dx + dy * dy);
  const long double error = length - spring.rest;
  // Within the dead band the spring rests; with both ends on one place it has no direction.
  if (!(std::fabs(error) > kDeadBand) || length == 0) return;
  long double cx = error * spring.stiffness * dx / length;
  long double cy = error * spring.stiffness * dy / length;
  // Relaxation moves each end by half the correction, so the pair closes the gap by error times
  // stiffness. Force mode instead stores the whole correction as equal and opposite forces for
  // StepPoint to use.
  if (mode == kRelaxationMode) {
    cx /= 2;
    cy /= 2;
    a.x = static_cast<double>(a.x - cx);
    a.y = static_cast<double>(a.y - cy);
    b.x = static_cast<double>(b.x + cx);
    b.y = static_cast<double>(b.y + cy);
  } else {
    a.force_x = static_cast<double>(a.force_x - cx);
    a.force_y = static_cast<double>(a.force_y - cy);
    b.force_x = static_cast<double>(b.force_x + cx);
    b.force_y = static_cast<double>(b.force_y + cy);
  }
  // Both modes record the correction here; in relaxation mode it is the halved value.
  spring.corr_x = static_cast<double>(cx);
  spring.corr_y = static_cast<double>(cy);
}

// new = x + dt (x - old) + dt² a, with dt 0.1, so only a tenth of the last step's motion carries
// over. In force mode, gravity alone gives a = 5 / 0.1 = 50. For example, a resting point in
// relaxation mode moves 0.01 × 0.5 = 0.005 pixels down in its first step.
void StepPoint(SquarePoint& p, int32_t mode, int maxX, int maxY) {
  long double ax = 0, ay = kRelaxGravity;
  if (mode != kRelaxationMode) {
    p.force_y = static_cast<double>(p.force_y + static_cast<long double>(kForceGravity));
    ax = static_cast<long double>(p.force_x) / kMass;
    ay = static_cast<long double>(p.force_y) / kMass;
  }
  const long double dt = kStepFactor;
  const double x = p.x, y = p.y;
  p.x = static_cast<double>(x + dt * (x - static_cast<long double>(p.old_x)) + dt * dt * ax);
  p.y = static_cast<double>(y + dt * (y - static_cast<long double>(p.old_y)) + dt * dt * ay);
  // The forces are cleared so that the next pass gathers them afresh.
  p.force_x = 0;
  p.force_y = 0;
  p.old_x = x;
  p.old_y = y;
  // WallClamp: floor and side walls only, the old position untouched.
  if (p.y > maxY) p.y = maxY;
  if (p.x < 0) p.x = 0;
  if (p.x > maxX) p.x = maxX;
}

}  // namespace

void SolverPass(State& s, int32_t mode) {
  // Springs act in table order, so in relaxation mode each spring sees the moves made by the
  // springs before it.
  for (int j = 0; j < s.springCount; ++j) ApplySpring(s, s.springs[j], mode);
  // The window bounds are read once per pass and shared by every point's clamp.
  const int maxX = WindowMaxX(), maxY = WindowMaxY();
  for (int i = 0; i < s.pointCount; ++i) StepPoint(s.points[i], mode, maxX, maxY);
}

// Only a strictly smaller distance replaces the best, so ties go to the lowest index. With no
// points, the start value of 1e32 stands.
int32_t NearestPointPick(State& s, int x, int y, int buttons) {
  if (buttons != 1) return -1;
  double best = kPickStart;
  int32_t chosen = -1;
  for (int i = 0; i < s.pointCount; ++i) {
    const long double dx = static_cast<long double>(s.points[i].x) - x;
    const long double dy = static_cast<long double>(s.points[i].y) - y;
    const double d2 = static_cast<double>(dx * dx + dy * dy);
    if (d2 < best) {
      best = d2;
      chosen = i;
    }
  }
  if (chosen >= 0) {
    // Only the position moves, so the jump from the old position becomes velocity in the next
    // step.
    s.points[chosen].x = x;
    s.points[chosen].y = y;
  }
  return chosen;
}

void SolverToggle(State& s, int buttons) {
  // 1 - mode swaps 0 and 1. Holding the right button flips the mode only once, because
  // previousButtons then already equals 2.
  if (buttons == 2 && buttons != s.previousButtons) s.solverMode = 1 - s.solverMode;
  s.previousButtons = buttons;
}

// Only the counts are reset. Table entries beyond the counts are overwritten as points and springs
// are added again.
void Setup(State& s) {
  OpenGraphWindow(3, 4, "KALBERUNT");
  s.page = 0;
  s.pointCount = 0;
  s.springCount = 0;
  s.solverMode = kRelaxationMode;
  s.previousButtons = 0;

  // First square: 140-pixel sides, four edges and both diagonals, stiffness 0.5.
  const int32_t p0 = AddSquarePoint(s, 40, 40);
  const int32_t p1 = AddSquarePoint(s, 180, 40);
  const int32_t p2 = AddSquarePoint(s, 180, 180);
  const int32_t p3 = AddSquarePoint(s, 40, 180);
  for (auto [a, b] : {std::pair{p0, p1}, {p1, p2}, {p2, p3}, {p3, p0}, {p0, p2}, {p1, p3}})
    AddSquareSpring(s, a, b, 0.5);

  // Second square: 40-pixel sides, one diagonal (p4 to p6), stiffness 0.9.
  const int32_t p4 = AddSquarePoint(s, 200, 200);
  const int32_t p5 = AddSquarePoint(s, 240, 200);
  const int32_t p6 = AddSquarePoint(s, 240, 240);
  const int32_t p7 = AddSquarePoint(s, 200, 240);
  for (auto [a, b] : {std::pair{p4, p5}, {p5, p6}, {p6, p7}, {p7, p4}, {p4, p6}})
    AddSquareSpring(s, a, b, 0.9);
}

bool Frame(State& s) {
  // The frame draws on the page that is not being shown, and flips which page is shown each time.
  SelectDrawPage(s.page);
  s.page = static_cast<int16_t>(1 - s.page);
  ShowPage(s.page);
  ClearWindow();

  s.mouseX = MouseX();
  s.mouseY = MouseY();
  s.mouseButtons = MouseButtons();

  // In the window's default draw colour, white: the state before this frame's physics.
  for (int i = 0; i < s.pointCount; ++i)
    DrawCircle(RoundPixel(s.points[i].x), RoundPixel(s.points[i].y), 5);
  for (int j = 0; j < s.springCount; ++j) {
    const SquarePoint& a = s.points[s.springs[j].a];
    const SquarePoint& b = s.points[s.springs[j].b];
    DrawSegment(RoundPixel(a.x), RoundPixel(a.y), RoundPixel(b.x), RoundPixel(b.y));
  }

  const int32_t mode = s.solverMode;
  // mode × 100 + 1: relaxation (1) gives 101 passes and force mode (0) gives 1.
  const int passes = mode * 100 + 1;
  for (int k = 0; k < passes; ++k) SolverPass(s, mode);

  // Picking comes after the physics, so a dragged point is stepped from the pointer position in
  // the next frame.
  NearestPointPick(s, s.mouseX, s.mouseY, s.mouseButtons);
  SolverToggle(s, s.mouseButtons);
  return !KeyWaiting();
}

}  // namespace spring_squares

void SpringSquares() {
  // Because the state is static, its two 1001-entry tables are not placed on the stack.
  static spring_squares::State s;
  spring_squares::Setup(s);
  while (spring_squares::Frame(s)) {
  }
  CloseGraphWindow();
  EndProgram();
}
