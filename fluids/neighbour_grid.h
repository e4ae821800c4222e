// The neighbour scan of the fluid step in its two forms: the scan over every pair, and a scan that
// visits only pairs in nearby cells of a grid yet records the same links in the same order and adds
// the same figures in the same order, so densities and positions come out bit for bit the same.
// Both add to the particles' densities and write every particle's links into the link table, which
// has room for count particles.
#pragma once

#include <cstdint>

#include "fluids/density_relaxation.h"

// Every pair i < j, in order: i from 0, j from i + 1 upwards.
template <class V>
void AllPairsNeighbourScan(FluidParticle<V>* particles, int32_t count, NeighbourLinks& links,
                           double h);

// The grid scan; returns false, having changed nothing, when it cannot serve these particles (too
// many for its tables, or positions so far apart that a grid would not help), and the caller then
// runs the scan over every pair.
template <class V>
bool GridNeighbourScan(FluidParticle<V>* particles, int32_t count, NeighbourLinks& links, double h);

// Whether the grid scan tests its candidates eight at a time with 512-bit vector instructions (the
// default where the processor has them) or with plain code. Both find the same pairs and work out
// the same figures; tests compare each with the scan over every pair.
bool WideVectorsAvailable();
void UseWideVectors(bool use);
