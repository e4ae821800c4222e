/*
 * Implements the real and vector helpers. Differences and sums are formed in long double and
 * rounded to double once at the end. SpringBandCorners combines VectorSub, VectorAngle,
 * VectorDistance and RotateXY: it lays a rectangle in the band's own frame, then turns it and
 * moves it onto the segment from start to end.
 */
#include "springs/vectors.h"

#include <cmath>

#include "platform/numbers.h"

namespace {
constexpr long double kPi = 3.14159265358979323846264338327950288L;
}

double VectorAngle(double y, double x) {
  if (x == 0) return y > 0 ? static_cast<double>(kPi / 2) : static_cast<double>(1.5L * kPi);
  // atan alone covers only (-pi/2, pi/2), so the left half-plane is reached by adding pi.
  const long double base = std::atan(static_cast<long double>(y) / x);
  if (x > 0) return static_cast<double>(base);
  // For example, (x, y) = (-1, 1): atan(-1) = -pi/4, and adding pi gives 3 pi / 4.
  return static_cast<double>(base + kPi);
}

// A NaN argument makes the comparison false, so the second argument is returned.
double MinReal(double a, double b) { return a < b ? a : b; }
double MaxReal(double a, double b) { return a > b ? a : b; }

double SignReal(double a) {
  if (a > 0) return 1;
  if (a < 0) return -1;
  return 0;
}

Vec2 MakeVector(double x, double y) { return Vec2{x, y}; }

Vec2 VectorSub(Vec2 a, Vec2 b) {
  return Vec2{static_cast<double>(static_cast<long double>(a.x) - b.x),
              static_cast<double>(static_cast<long double>(a.y) - b.y)};
}

double VectorDot(Vec2 a, Vec2 b) {
  return static_cast<double>(static_cast<long double>(a.x) * b.x +
                             static_cast<long double>(a.y) * b.y);
}

double VectorDistance(Vec2 a, Vec2 b) {
  // The argument order does not matter: dx only changes sign before it is squared.
  const long double dx = static_cast<long double>(a.x) - b.x;
  const long double dy = static_cast<long double>(a.y) - b.y;
  return static_cast<double>(std::sqrt(dx * dx + dy * dy));
}

double VectorLength(Vec2 v) {
  return static_cast<double>(
      std::sqrt(static_cast<long double>(v.x) * v.x + static_cast<long double>(v.y) * v.y));
}

Vec2 ArrowPush(int key) {
  switch (key) {
    case 72:
      return Vec2{0, -1};
    case 80:
      return Vec2{0, 1};
    case 75:
      return Vec2{-1, 0};
    case 77:
      return Vec2{1, 0};
    default:
      return Vec2{0, 0};
  }
}

void RotateXY(double& x, double& y, double angle) {
  const long double c = std::cos(static_cast<long double>(angle));
  const long double s = std::sin(static_cast<long double>(angle));
  // nx is held apart from x because ny still needs the old x.
  const long double nx = x * c - y * s;
  const long double ny = x * s + y * c;
  x = static_cast<double>(nx);
  y = static_cast<double>(ny);
}

PointState MakePointState(Vec2 pos, Vec2 vel) { return PointState{pos, vel}; }

// For example, start (0, 0), end (10, 0), width 4 gives angle 0, length 10 and half 2, so the
// corners are (0, -2), (0, 2), (10, 2), (10, -2).
std::array<PixelPoint, 4> SpringBandCorners(Vec2 start, Vec2 end, double width) {
  const Vec2 d = VectorSub(end, start);
  const double angle = VectorAngle(d.y, d.x);
  // With start equal to end, the length is 0 and all four corners collapse onto two points.
  const double length = VectorDistance(end, start);
  const double half = static_cast<double>(static_cast<long double>(width) / 2);
  // Consecutive corners share an edge, so drawing them in order and closing back to the first
  // traces the outline.
  const Vec2 frame[4] = {{0, -half}, {0, half}, {length, half}, {length, -half}};
  std::array<PixelPoint, 4> corners;
  for (int i = 0; i < 4; ++i) {
    double x = frame[i].x;
    double y = frame[i].y;
    RotateXY(x, y, angle);
    // start is added in long double before rounding, so each corner is rounded only once.
    corners[i] = PixelPoint{RoundPixel(static_cast<long double>(x) + start.x),
                            RoundPixel(static_cast<long double>(y) + start.y)};
  }
  return corners;
}
