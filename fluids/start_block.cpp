// The start blocks of the fluid programs.
#include "fluids/start_block.h"

void StartBlock(FluidParticle<Vec3>* particles, int32_t count, double viscLinear,
                double viscQuadratic) {
  const double kEdge = 62.5;
  const double kFar = 187.5;
  const double step = 125.0 / 12.0;
  Vec3 c{kEdge, kEdge, kEdge};
  for (int32_t i = 0; i < count; ++i) {
    MakeFluidParticle(particles[i], c, c, viscLinear, viscQuadratic);
    c.x = c.x + step;
    if (c.x >= kFar) {
      c.x = kEdge;
      c.y = c.y + step;
    }
    if (c.y >= kFar) {
      c.y = kEdge;
      c.z = c.z + step;
    }
    // After the 13 x 13 x 13 = 2197 particles of the block, z is held at 187.5, so any further
    // particles repeat the x-y pattern on that one layer.
    if (c.z >= kFar) c.z = kFar;
  }
}

// The cursor moves before each particle is made. Example: cursor (0, 0), step 5, limit 12, wrapX 2
// gives x = 5, then 10; 15 passes 12, so the third particle sits at (2, 5).
void StartBlock(FluidParticle<Vec2>* particles, int32_t count, Vec2 cursor, double step,
                double limit, double wrapX, double viscLinear, double viscQuadratic) {
  for (int32_t i = 0; i < count; ++i) {
    cursor.x = cursor.x + step;
    if (cursor.x > limit) {
      cursor.x = wrapX;
      cursor.y = cursor.y + step;
    }
    MakeFluidParticle(particles[i], cursor, cursor, viscLinear, viscQuadratic);
  }
}
