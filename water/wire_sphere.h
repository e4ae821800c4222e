// A sphere drawn as a wireframe of n great circles through the vertical (z) axis of its centre,
// each a closed polygon of n segments drawn with Line3D through the program's flying camera.
#pragma once

#include <cmath>
#include <numbers>

#include "points3d/fly_camera.h"
#include "points3d/vec3.h"

// Hands every segment of the sphere to segment(later point, earlier point), in drawing order:
// circle k = 0 .. n-1 in the plane at angle k pi / n to the x axis, its points P(s) for s = 0 .. n
// starting at the top pole, each point computed once and carried to the next segment.
template <class SegmentSink>
void ForEachWireSphereSegment(Vec3 centre, double radius, int n, SegmentSink&& segment) {
  constexpr double pi = std::numbers::pi;
  for (int k = 0; k < n; ++k) {
    const double a = k * pi / n;
    const double ca = std::cos(a), sa = std::sin(a);
    Vec3 previous{centre.x, centre.y, centre.z + radius};  // P(0), the top pole
    for (int s = 1; s <= n; ++s) {
      const double b = 2 * pi * s / n;
      const double sb = std::sin(b), cb = std::cos(b);
      const Vec3 point{centre.x + radius * ca * sb, centre.y + radius * sa * sb,
                       centre.z + radius * cb};
      segment(point, previous);
      previous = point;
    }
  }
}

// Draws the sphere in the current draw colour and pen: n x n Line3D calls (none for n < 1).
void WireSphere(const FlyCamera& camera, Vec3 centre, double radius, int n);
