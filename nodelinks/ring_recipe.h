// The random ring shared by the ring world and the soft-wheel ramp: where the rim points sit, the
// order of the links, and the four random draws of a new ring.
#pragma once

#include <cmath>

#include "platform/runtime.h"
#include "springs/vec2.h"

inline constexpr long double kRingPi = 3.14159265358979323846264338327950288L;

// Rim point i of n on the circle of radius R about (cx, cy), at the angle 2 pi i / n; the angle,
// cosine, sine and sum are taken in long double and rounded once to double.
inline Vec2 RimPoint(int i, int n, double cx, double cy, double R) {
  const long double angle = 2 * kRingPi * i / n;
  return {static_cast<double>(cx + R * std::cos(angle)),
          static_cast<double>(cy + R * std::sin(angle))};
}

// Calls link(a, b) for every link of a ring of n rim points, in order: the rim links (i, i + 1 mod
// n), then for each i a chord (i, i + step mod n) when step > 1 followed by a spoke (i, n) to the
// centre point n when spokes is set.
template <typename Link>
void RingLinks(int n, int step, bool spokes, Link link) {
  for (int i = 0; i < n; ++i) link(i, (i + 1) % n);
  for (int i = 0; i < n; ++i) {
    if (step > 1) link(i, (i + step) % n);
    if (spokes) link(i, n);
  }
}

// The four random draws of a new ring, in the order they are drawn.
struct RingDraws {
  int n = 0;           // rim points, 2 to nRange + 1
  int spoke_roll = 0;  // 0 to 11; spokes and a centre point only for 11
  int radius = 0;      // 30 to 69
  int step = 0;        // chord step, 1 to n div 2
};

// n, spoke_roll, radius and step from RandomBelow, in that order.
inline RingDraws DrawRing(int nRange) {
  RingDraws d;
  d.n = RandomBelow(nRange) + 2;
  d.spoke_roll = RandomBelow(12);
  d.radius = RandomBelow(40) + 30;
  d.step = RandomBelow(d.n / 2) + 1;
  return d;
}
