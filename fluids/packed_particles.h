// The working copy of the particle fields that the stages after the prediction read and write.
// A FluidParticle is large (it carries its 129 link slots), so visiting the neighbours of a
// particle in the table itself touches a new page for every neighbour; the packed copy keeps the
// fields of all particles within a few hundred kilobytes. The stages copy the fields in, work on
// the copy and copy the results back: the figures are the same, only where they sit differs.
#pragma once

#include <cstdint>

#include "fluids/density_relaxation.h"

template <class V>
struct PackedParticle {
  V pos;  // not changed by the stages that use the packed copy
  V vel;
  V shift;
  double density = 0;
  double nearDensity = 0;
  double pressure = 0;
  double nearPressure = 0;
  double viscLinear = 0;
  double viscQuadratic = 0;
};

// The packed copy of particles 0 .. count - 1. The returned table is the solver's one working
// table: it is reused by the next call and grows only when a step has more particles than any
// before.
template <class V>
PackedParticle<V>* PackParticles(const FluidParticle<V>* particles, int32_t count);

// vel, shift, the densities and the pressures back from the packed copy into the particle table.
template <class V>
void UnpackParticles(const PackedParticle<V>* packed, FluidParticle<V>* particles, int32_t count);
