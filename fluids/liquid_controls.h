// What the three 2-D liquids share beyond the solver: the latching mouse flags and the mouse point,
// the pull and push of the mouse stage, the add-particle key, and the drawing of particles and of
// the mouse ring. World y grows upwards: world (x, y) is drawn at pixel (x + ox, oy - y).
#pragma once

#include <cstdint>

#include "fluids/density_relaxation.h"

// The mouse as the liquids read it: M in world units and the two latching flags.
struct LiquidMouse {
  Vec2 m;
  int32_t pull = 0;
  int32_t push = 0;
};

// Reads the pointer once: the left button alone latches pull, the right button alone latches push,
// no button clears both, any other set (two buttons, a modifier) keeps them; M := (x, boxSide - y).
void ReadLiquidMouse(LiquidMouse& mouse, double boxSide);

// The mouse stage: within the radius (strictly, on squares) pull moves a particle 0.1 towards M and
// push moves it away by its distance from M / 128; both when both flags are set, pull first.
struct LiquidMouseStage {
  const LiquidMouse* mouse = nullptr;
  double radius = 0;  // BoxSide / 8
  void operator()(FluidParticle<Vec2>& p) const;
};

// The add key: a particle near M from four draws a, b, c, e of RandomBelow(10), at
// (M.x + a - 5, M.y + b - 5) with prev (c / 100, e / 100) off it, while count < maxLive.
void AddLiquidParticle(FluidParticle<Vec2>* particles, int32_t& count, const FluidParams2& params,
                       Vec2 m);

// Each live particle in index order, in its density colour (red raised while tint is set): the
// streak from prev to pos and a circle of radius 1 at pos. colour is the program's colour state.
void DrawLiquidParticles(const FluidParticle<Vec2>* particles, int32_t count, FluidColour& colour,
                         bool tint, double ox, double oy);

// The white ring of radius 5 about M, and while push is on the ring of the push radius too.
void DrawMouseRing(const LiquidMouse& mouse, double radius, double ox, double oy);
