// A 3-D vector of reals: positions and camera axes.
#pragma once

struct Vec3 {
  double x = 0;
  double y = 0;
  double z = 0;
};
