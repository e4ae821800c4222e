/*
 * Builds and steps a soft body of points inside a cube of half-width kBoxHalf. BoxPreset cycles
 * through a 30-point sphere and lattice shapes, starts every point at rest and links each pair
 * closer than kBoxLinkReach times the shape's spacing. BoxStep moves each point by position
 * Verlet, where the old position stands for the velocity, adds gravity on y and clamps into the
 * box. It then damps motion along any wall reached and pulls each link toward its rest length.
 * Sums run in long double and are stored as double.
 */
#include "points3d/box_bodies.h"

#include <cmath>
#include <numbers>

#include "platform/runtime.h"
#include "springs/vectors.h"

namespace {

double Clamp(long double v) {
  return MinReal(MaxReal(static_cast<double>(v), -kBoxHalf), kBoxHalf);
}

// a + (b - a) share, in extended precision.
double Toward(double a, double b, long double share) {
  return static_cast<double>(a + (static_cast<long double>(b) - a) * share);
}

}  // namespace

void ClearBoxBody(BoxBody& body) {
  body.points.fill(BoxPoint{});
  body.links.fill(BoxLink{});
  body.pointCount = 0;
  body.linkCount = 0;
  body.preset = 0;
}

// i = 0 gives t = -1 and a ring of radius 0, a pole at z = -1, and i = 29 gives the pole at z =
// +1. Between them, each point turns by the angle g about z.
void FibonacciSphere(BoxBody& body) {
  constexpr int32_t n = 30;
  constexpr long double radius = 1.0L;
  const long double h = (n - 1) / 2.0L;
  const long double g = std::numbers::pi_v<long double> * (std::sqrt(5.0L) - 1);
  for (int32_t i = 0; i < n; ++i) {
    const long double t = (i - h) / h;
    const long double ring = std::sqrt(1 - t * t) * radius;
    BoxPoint& p = body.points[i];
    p.x = static_cast<double>(ring * std::cos(i * g));
    p.y = static_cast<double>(ring * std::sin(i * g));
    p.z = static_cast<double>(radius * t);
  }
  body.pointCount = n;
}

// Points sit 0.5 apart: x and z run from -1.25 to +1.25, and y from 2.5 to 5. Presets 1 and 3 keep
// 36 points each, preset 2 keeps 54, and the hollow cube keeps 152.
void LatticeBody(BoxBody& body, int32_t preset) {
  constexpr int size = 6;
  constexpr double s = 3.0 / size;  // 0.5: exact, as are all the positions
  constexpr double c = 2.5;
  body.pointCount = 0;
  for (int k = 0; k < size; ++k) {
    for (int j = 0; j < size; ++j) {
      for (int i = 0; i < size; ++i) {
        bool keep = false;
        switch (preset) {
          case 1:  // a sheet in the x-y plane at z = -1.25
            keep = k == 0;
            break;
          case 2:  // nine rods along z
            keep = i % 2 == 0 && j % 2 == 0;
            break;
          case 3:  // the same sheet at z = +1.25
            // k never exceeds 5, so only k = 5 passes.
            keep = std::fabs(k - 5.5) <= 0.5;
            break;
          default:  // the surface of the lattice: a hollow cube
            keep = std::fabs(i - c) >= c || std::fabs(j - c) >= c || std::fabs(k - c) >= c;
            break;
        }
        if (!keep) continue;
        BoxPoint& p = body.points[body.pointCount++];
        p.x = (i - c) * s;
        p.y = (j - 5) * s + 5;
        p.z = (k - c) * s;
      }
    }
  }
}

// Each pair is tested once, j below i. A link keeps its squared length as the rest value, so
// SqrtFreeLink needs no square root.
void BuildBoxLinks(BoxBody& body, double spacing) {
  const long double reach = kBoxLinkReach * spacing;
  const long double limit = reach * reach;
  body.linkCount = 0;
  for (int32_t i = 0; i < body.pointCount; ++i) {
    const BoxPoint& p = body.points[i];
    for (int32_t j = 0; j < i; ++j) {
      const BoxPoint& q = body.points[j];
      const long double dx = static_cast<long double>(p.x) - q.x;
      const long double dy = static_cast<long double>(p.y) - q.y;
      const long double dz = static_cast<long double>(p.z) - q.z;
      const long double d2 = dx * dx + dy * dy + dz * dz;
      // Accepted while the count is at most 1000: at most 1001 links, the rest dropped.
      if (d2 <= limit && body.linkCount <= kBoxLinkSlots - 1) {
        body.links[body.linkCount++] = BoxLink{i, j, static_cast<double>(d2)};
      }
    }
  }
}

void BoxPreset(BoxBody& body) {
  body.preset = (body.preset + 1) % kBoxPresets;
  double spacing = 0;
  if (body.preset == 0) {
    FibonacciSphere(body);
    spacing = 3.0 / 4;
  } else {
    LatticeBody(body, body.preset);
    spacing = 3.0 / 6;
  }
  for (int32_t i = 0; i < body.pointCount; ++i) {
    BoxPoint& p = body.points[i];
    // Old equal to current gives every point zero velocity at the start.
    p.oldX = p.x;
    p.oldY = p.y;
    p.oldZ = p.z;
  }
  BuildBoxLinks(body, spacing);
}

// Clamp returns exactly ±kBoxHalf, so == finds a point that reached a wall. Moving the current
// position a WallFriction share toward the new one cuts the next step's motion along that wall by
// the same share.
void BoxWalls(BoxPoint& p, double nx, double ny, double nz) {
  if (std::fabs(nx) == kBoxHalf) {
    p.y = Toward(p.y, ny, WallFriction);
    p.z = Toward(p.z, nz, WallFriction);
  }
  if (std::fabs(ny) == kBoxHalf) {
    p.z = Toward(p.z, nz, WallFriction);
    p.x = Toward(p.x, nx, WallFriction);
  }
  if (std::fabs(nz) == kBoxHalf) {
    p.x = Toward(p.x, nx, WallFriction);
    p.y = Toward(p.y, ny, WallFriction);
  }
}

void SqrtFreeLink(BoxPoint& a, BoxPoint& b, double restSq) {
  const long double dx = static_cast<long double>(b.x) - a.x;
  const long double dy = static_cast<long double>(b.y) - a.y;
  const long double dz = static_cast<long double>(b.z) - a.z;
  const long double denominator = dx * dx + dy * dy + dz * dz + restSq;
  // Only a link of rest length 0 between two points on the same place gets here with 0: its ends
  // already coincide, so it moves nothing instead of dividing 0 by 0.
  if (denominator == 0) return;
  // f is 0 at the rest length. For example, restSq 1 and a squared gap of 3 give f = -0.25, so
  // each end moves a quarter of the gap toward the other.
  const long double f = restSq / denominator - 0.5L;
  a.x = static_cast<double>(a.x - f * dx);
  a.y = static_cast<double>(a.y - f * dy);
  a.z = static_cast<double>(a.z - f * dz);
  b.x = static_cast<double>(b.x + f * dx);
  b.y = static_cast<double>(b.y + f * dy);
  b.z = static_cast<double>(b.z + f * dz);
}

void BoxStep(BoxBody& body) {
  for (int32_t i = 0; i < body.pointCount; ++i) {
    BoxPoint& p = body.points[i];
    const double nx = Clamp(2.0L * p.x - p.oldX);
    const double ny = Clamp(2.0L * p.y - p.oldY + kBoxGravity);
    const double nz = Clamp(2.0L * p.z - p.oldZ);
    BoxWalls(p, nx, ny, nz);
    p.oldX = p.x;
    p.oldY = p.y;
    p.oldZ = p.z;
    p.x = nx;
    p.y = ny;
    p.z = nz;
  }
  // Links run after every point has moved, in list order, so each link sees the corrections made
  // by those before it.
  for (int32_t k = 0; k < body.linkCount; ++k) {
    const BoxLink& link = body.links[k];
    SqrtFreeLink(body.points[link.a], body.points[link.b], link.restSq);
  }
}

void SpacePull(BoxBody& body, double factor) {
  BoxPoint& p = body.points[RandomBelow(body.pointCount)];
  // Only the current position moves, so the next BoxStep carries the pull on as velocity.
  p.x = Toward(p.x, 0.05, factor);
  p.y = Toward(p.y, 0, factor);
  p.z = Toward(p.z, 0, factor);
}
