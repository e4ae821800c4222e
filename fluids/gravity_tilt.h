// The gravity direction of fluid_cube_gl, turned with the orbit camera so that turning the view
// tilts the cube's liquid: a unit vector, (0, 1, 0) at the start angles yaw 138 and pitch 166.
#pragma once

#include "points3d/vec3.h"

Vec3 GravityTilt(double yawDegrees, double pitchDegrees);
