// The blocks of particles the fluid programs start from.
#pragma once

#include <cstdint>

#include "fluids/density_relaxation.h"

// The 3-D block of the fluid cube: particles 0 .. count - 1 laid out from the cursor (62.5, 62.5,
// 62.5) with the step 125 / 12, x fastest, then y, then z (13 to a row, because twelve steps from
// 62.5 stay just below 187.5), each at rest with the given viscosity coefficients.
void StartBlock(FluidParticle<Vec3>* particles, int32_t count, double viscLinear,
                double viscQuadratic);

// The 2-D blocks of the liquids: count times the cursor moves step to the right, and when it passes
// limit (strictly) it goes back to x = wrapX one step up; a particle at rest is made at the cursor.
// The cursor starts at `cursor`, before its first move.
void StartBlock(FluidParticle<Vec2>* particles, int32_t count, Vec2 cursor, double step,
                double limit, double wrapX, double viscLinear, double viscQuadratic);
