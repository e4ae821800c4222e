#include "fluids/gravity_tilt.h"

#include <cmath>

Vec3 GravityTilt(double yawDegrees, double pitchDegrees) {
  // In extended precision, as the system computes it, stored as doubles.
  constexpr long double pi = 3.14159265358979323846264338327950288L;
  const long double a = (yawDegrees - 138) * pi / 180;
  const long double e = (pitchDegrees - 166) * pi / 180;
  const long double se = std::sin(e);
  return {static_cast<double>(std::cos(a) * se), static_cast<double>(std::cos(e)),
          static_cast<double>(std::sin(a) * se)};
}
