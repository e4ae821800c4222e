// Plain routines on reals and 2-D vectors, shared by the spring scenes and by the other subsystems
// that need an angle, a minimum or a maximum. Every routine computes in extended precision
// (long double) and stores its result as a double; none keeps state between calls.
#pragma once

#include <array>
#include <cstdint>

#include "springs/vec2.h"

// The state of one mass point as a spring law receives it: position in window pixels (y downwards)
// and velocity in pixels per unit of the scene's time.
struct PointState {
  Vec2 pos;
  Vec2 vel;
};

// The angle in radians of the vector (x, y), y first: atan(y / x), plus pi when x < 0; pi / 2 when
// x = 0 and y > 0, 3 pi / 2 when x = 0 otherwise (the zero vector included). Not wrapped: the
// result lies in (-pi / 2, 3 pi / 2].
double VectorAngle(double y, double x);

// a when a < b (a > b), otherwise b: equal values, signed zeros included, give the second argument.
double MinReal(double a, double b);
double MaxReal(double a, double b);

// 1 when a > 0, -1 when a < 0, otherwise 0 (either zero, and NaN).
double SignReal(double a);

Vec2 MakeVector(double x, double y);
Vec2 VectorSub(Vec2 a, Vec2 b);
double VectorDot(Vec2 a, Vec2 b);
double VectorDistance(Vec2 a, Vec2 b);
// sqrt(x x + y y), summed and rooted in long double and rounded once to a double.
double VectorLength(Vec2 v);

// The unit push of an arrow key code: 72 up (0, -1), 80 down (0, 1), 75 left (-1, 0), 77 right
// (1, 0); (0, 0) for any other code. The zero components are +0.
Vec2 ArrowPush(int key);

// Turns (x, y) in place by angle: x' = x cos - y sin, y' = x sin + y cos, both from the old pair.
void RotateXY(double& x, double& y, double angle);

PointState MakePointState(Vec2 pos, Vec2 vel);

// A spring drawn as the outline of a rectangle of total width `width` from start to end.
struct PixelPoint {
  int16_t x = 0;
  int16_t y = 0;
  bool operator==(const PixelPoint&) const = default;
};

// The band's four pixel corners in drawing order: (0, -W/2), (0, +W/2), (L, +W/2), (L, -W/2) in the
// band's own frame, turned by the angle of end - start, moved to start and rounded.
std::array<PixelPoint, 4> SpringBandCorners(Vec2 start, Vec2 end, double width);

// Draws that outline in light green: pen to the first corner, segments to the others and back to
// the first, where the pen stays.
void SpringBand(Vec2 start, Vec2 end, double width);

// The band from (x1, y1) to (x2, y2) with a total width of w / 4.
void DrawSpringBand(double x1, double y1, double x2, double y2, double w);
