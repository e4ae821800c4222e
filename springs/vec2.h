// A 2-D vector of reals: a position, velocity or acceleration in the scene's units.
#pragma once

struct Vec2 {
  double x = 0;
  double y = 0;
};
