#include "fluids/sphere_culling.h"

#include <cmath>

#include "platform/gl_api.h"

namespace {

// The margin, relative to the sizes in play: OpenGL places a sphere through single-precision
// matrices and vertices, whose rounding moves a point by a few parts in 10^7 of the coordinates'
// size; a thousandth of that size is far more than any such error.
constexpr double kRelativeMargin = 1e-3;

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

NearPlane OrbitNearPlane(const OrbitCamera& camera) {
  const OrbitView view = ComputeOrbitView(camera);
  NearPlane plane;
  plane.eye = view.eye;
  plane.zNear = view.zNear;
  const Vec3 toTarget = camera.settings.target - view.eye;
  const double length = Length(toTarget);
  plane.forward = toTarget / length;
  plane.eyeSize = Length(view.eye);
  plane.usable = Finite(view.eye) && std::isfinite(view.zNear) && view.zNear > 0 &&
                 std::isfinite(length) && length > 0 && Finite(plane.forward);
  return plane;
}

bool SphereBeyondNearPlane(const NearPlane& plane, Vec3 centre, double radius) {
  if (!plane.usable) return false;
  const double depth = Dot(centre - plane.eye, plane.forward) - radius;
  const double margin =
      kRelativeMargin * (Length(centre) + plane.eyeSize + plane.zNear + std::fabs(radius));
  return depth > plane.zNear + margin;  // false for a NaN anywhere
}

bool BoxOfSpheresBeyondNearPlane(const NearPlane& plane, Vec3 lo, Vec3 hi, double radius) {
  for (int k = 0; k < 8; ++k) {
    const Vec3 corner{(k & 4) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 1) ? hi.z : lo.z};
    if (!SphereBeyondNearPlane(plane, corner, radius)) return false;
  }
  return true;
}

void CullBackFaces(bool on) {
  if (on) {
    gl::Enable(GL_CULL_FACE);
  } else {
    gl::Disable(GL_CULL_FACE);
  }
}
