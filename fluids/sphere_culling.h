// Back-face culling for the spheres of the OpenGL views, only where it cannot change a pixel.
// Every sphere fluid_cube_gl and blob_volume_gl draw is closed, opaque and of one flat colour, and
// the depth test is on, so a sphere's back faces lie behind its own front faces wherever the eye
// can see them: skipping them changes nothing, unless the near plane cuts the sphere (or the eye is
// inside it) and opens it up. The guard here allows culling only when every sphere lies wholly
// beyond the near plane, with a margin far wider than any rounding of OpenGL's single-precision
// transform.
#pragma once

#include "fluids/orbit_camera.h"
#include "points3d/vec3.h"

// The near plane of the frame's view, in the coordinates the spheres are placed in.
struct NearPlane {
  Vec3 eye;
  Vec3 forward;      // unit vector from the eye towards the target
  double zNear = 0;  // distance of the plane from the eye along forward
  double eyeSize = 0;
  bool usable = false;  // false when the view gives no plane to trust (near <= 0, eye on target,
                        // anything not finite): no sphere then counts as beyond it
};

NearPlane OrbitNearPlane(const OrbitCamera& camera);

// Whether the sphere lies wholly beyond the near plane, by more than the margin.
bool SphereBeyondNearPlane(const NearPlane& plane, Vec3 centre, double radius);

// Whether every sphere of the radius whose centre lies in the box [lo, hi] does. The distance
// beyond the plane less the margin is smallest at a corner, so the corners decide.
bool BoxOfSpheresBeyondNearPlane(const NearPlane& plane, Vec3 lo, Vec3 hi, double radius);

// OpenGL's culling of back faces on or off (the default winding: gluSphere's faces are
// counter-clockwise seen from outside).
void CullBackFaces(bool on);
