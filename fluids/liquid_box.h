// liquid_box and liquid_box_inviscid: the 2-D particle liquid held in a square box by soft walls.
// Both read the mouse like the funnel and empty with Enter; liquid_box adds with A and switches
// viscosity with Space, liquid_box_inviscid has no viscosity at all and adds with Space.
#pragma once

#include <array>
#include <cstdint>

#include "fluids/density_relaxation.h"
#include "fluids/liquid_controls.h"

namespace liquid_box {

inline constexpr int32_t kSlots = 1025;

enum class Variant { Viscous, Inviscid };

// Over a hundred kilobytes: keep it static or on the heap.
struct State {
  Variant variant = Variant::Viscous;
  std::array<FluidParticle<Vec2>, kSlots> particles;
  NeighbourLinks links{kSlots};  // the links of the last step
  int32_t count = 0;
  FluidParams2 params;
  bool viscosity = true;  // liquid_box only; the inviscid box never runs the viscous impulse
  double boxSide = 0;     // W: WindowMaxY - 2
  double ox = 1;          // world (x, y) is drawn at (x + ox, oy - y)
  double oy = 0;
  LiquidMouse mouse;
  int32_t page = 0;
  FluidColour colour;
};

void Setup(State& s, Variant variant = Variant::Viscous);
bool Frame(State& s);
// The main routine of either variant: set-up, frames until Esc, then the end.
void Run(Variant variant);

}  // namespace liquid_box

void LiquidBox();
void LiquidBoxInviscid();
