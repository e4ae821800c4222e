// Mouse, add key and drawing of the 2-D liquids.
#include "fluids/liquid_controls.h"

#include <cmath>

#include "platform/graph.h"
#include "platform/numbers.h"
#include "platform/runtime.h"

void ReadLiquidMouse(LiquidMouse& mouse, double boxSide) {
  // The kit's mouse values are 16-bit; the liquids take them unsigned.
  const int mx = static_cast<uint16_t>(MouseX());
  const int my = static_cast<uint16_t>(MouseY());
  const int b = static_cast<uint16_t>(MouseButtons());
  // Pull is set without clearing push. Going from left to right through both buttons (1, 3, 2)
  // leaves both latched until no button is held.
  if (b == 1) {
    mouse.pull = 1;
  } else if (b == 2) {
    mouse.push = 1;
  } else if (b == 0) {
    mouse.pull = 0;
    mouse.push = 0;
  }
  // M follows the pointer every frame, button or not. Pixel y 0 becomes world y boxSide.
  mouse.m = {static_cast<double>(mx), boxSide - my};
}

void LiquidMouseStage::operator()(FluidParticle<Vec2>& p) const {
  const Vec2 d = fluidvec::Sub(p.pos, mouse->m);
  const double d2 = fluidvec::Dot(d, d);
  const double reach2 = radius * radius;
  if (mouse->pull == 1 && d2 < reach2) {
    // A particle exactly at M gets no pull, which avoids a division by zero. For d = (3, 4) and r
    // = 5, shift drops by (0.06, 0.08).
    const double r = std::sqrt(d2);
    if (r != 0) p.shift = fluidvec::Sub(p.shift, fluidvec::Divide(d, 10 * r));
  }
  // The push grows with distance: d = (64, 0) adds 0.5 to shift.x.
  if (mouse->push == 1 && d2 < reach2) p.shift = fluidvec::Add(p.shift, fluidvec::Divide(d, 128));
}

void AddLiquidParticle(FluidParticle<Vec2>* particles, int32_t& count, const FluidParams2& params,
                       Vec2 m) {
  // At maxLive the key is ignored and no random numbers are drawn.
  if (count >= params.maxLive) return;
  const int a = RandomBelow(10);
  const int b = RandomBelow(10);
  const int c = RandomBelow(10);
  const int e = RandomBelow(10);
  // The offsets a - 5 and b - 5 lie in -5 .. 4.
  const Vec2 pos{m.x + a - 5, m.y + b - 5};
  const Vec2 prev{pos.x + c / 100.0, pos.y + e / 100.0};
  MakeFluidParticle(particles[count], pos, prev, params.viscLinear, params.viscQuadratic);
  ++count;
}

void DrawLiquidParticles(const FluidParticle<Vec2>* particles, int32_t count, FluidColour& colour,
                         bool tint, double ox, double oy) {
  for (int32_t i = 0; i < count; ++i) {
    const FluidParticle<Vec2>& p = particles[i];
    // The colour is written back for each particle, so the caller keeps the last one drawn; with
    // no particles it is unchanged.
    colour = DensityColour(p.density);
    const FluidColour drawn = tint ? ViscosityTint(colour) : colour;
    SetDrawColor(ColorFromRGB(255 * drawn.r, 255 * drawn.g, 255 * drawn.b));
    DrawSegment(RoundPixel(p.prev.x + ox), RoundPixel(oy - p.prev.y), RoundPixel(p.pos.x + ox),
                RoundPixel(oy - p.pos.y));
    DrawCircle(RoundPixel(p.pos.x + ox), RoundPixel(oy - p.pos.y), 1);
  }
}

void DrawMouseRing(const LiquidMouse& mouse, double radius, double ox, double oy) {
  SetDrawColor(ColorFromRGB(255, 255, 255));
  const int x = RoundPixel(mouse.m.x + ox);
  const int y = RoundPixel(oy - mouse.m.y);
  DrawCircle(x, y, 5);
  // The push ring's radius is rounded to whole pixels.
  if (mouse.push == 1) DrawCircle(x, y, static_cast<int>(RoundInt(radius)));
}
