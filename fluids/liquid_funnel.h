// liquid_funnel: the 2-D particle liquid in a square box holding a funnel and a chute of sticky
// wall segments; the mouse pulls or pushes, A pours in particles, Enter empties, Space switches
// viscosity, Esc ends.
#pragma once

#include <array>
#include <cstdint>

#include "fluids/density_relaxation.h"
#include "fluids/liquid_controls.h"
#include "nodelinks/segment_crossing.h"

namespace liquid_funnel {

inline constexpr int32_t kSlots = 1025;
inline constexpr int32_t kWallCount = 10;

// Over a hundred kilobytes: keep it static or on the heap.
struct State {
  std::array<FluidParticle<Vec2>, kSlots> particles;
  NeighbourLinks links{kSlots};  // the links of the last step
  int32_t count = 0;
  FluidParams2 params;
  bool viscosity = true;
  double boxSide = 0;                         // W: WindowMaxY - 2
  std::array<WallSegment, kWallCount> walls;  // the funnel walls, in the order they are tested
  LiquidMouse mouse;
  int32_t page = 0;
  FluidColour colour;
};

// The ten walls of the box, the funnel, its channel and the chute for the box side W.
std::array<WallSegment, kWallCount> FunnelWalls(double boxSide);

void Setup(State& s);
bool Frame(State& s);

}  // namespace liquid_funnel

void LiquidFunnel();
