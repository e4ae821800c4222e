/*
 * Draws the sphere by handing each generated segment straight to Line3D through the camera.
 */
#include "water/wire_sphere.h"

void WireSphere(const FlyCamera& camera, Vec3 centre, double radius, int n) {
  ForEachWireSphereSegment(centre, radius, n,
                           [&camera](Vec3 later, Vec3 earlier) { Line3D(camera, later, earlier); });
}
