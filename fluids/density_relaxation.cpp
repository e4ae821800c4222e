// The stages of the fluid step after the prediction, and the settings of the five fluid programs.
#include "fluids/density_relaxation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "fluids/neighbour_grid.h"
#include "platform/numbers.h"

namespace {

// The settings that follow from base: k = base / 1000 and kNear = 10 k, worked out in extended
// precision and stored as doubles.
template <class V>
FluidParams<V> FromBase(double base, double radiusPerBase, double restDensity) {
  FluidParams<V> p;
  p.base = base;
  p.h = radiusPerBase * base;
  p.k = static_cast<double>(static_cast<long double>(base) / 1000.0L);
  p.kNear = static_cast<double>(10.0L * p.k);
  p.restDensity = restDensity;
  return p;
}

FluidParams2 LiquidParams() {
  FluidParams2 p = FromBase<Vec2>(4, 8.25, 20);
  p.gravity = {0, -0.01};
  p.viscLinear = 4;
  p.viscQuadratic = 3;
  p.startCount = 256;
  p.maxLive = 1024;
  p.slots = 1025;
  return p;
}

}  // namespace

FluidParams3 FluidCubeGlParams() {
  FluidParams3 p = FromBase<Vec3>(3, 10, 15);
  p.gravity = {0, 0.02, 0};  // 0.02 times the tilted gravity direction, (0, 1, 0) at start
  p.viscLinear = 4;
  p.viscQuadratic = 3;
  p.startCount = 1728;
  p.maxLive = 1728;
  p.slots = 1729;
  p.viscosityTint = true;
  p.wallLo = 2;
  p.wallHi = 248;
  return p;
}

FluidParams3 FluidCubeWireParams() {
  FluidParams3 p = FromBase<Vec3>(3, 10, 15);
  p.gravity = {0, 0.02, 0};
  p.viscLinear = 0.004;
  p.viscQuadratic = 0.003;
  p.startCount = 1728;
  p.maxLive = 1728;
  p.slots = 1801;
  p.wallLo = 0;
  p.wallHi = 250;
  return p;
}

FluidParams2 LiquidFunnelParams() {
  FluidParams2 p = LiquidParams();
  p.viscosityTint = true;  // sticky walls: no soft-wall bounds
  return p;
}

FluidParams2 LiquidBoxParams() {
  FluidParams2 p = LiquidParams();
  p.wallLo = 0;
  p.wallHi = 597;  // BoxSide: WindowMaxY - 2 of the 800 x 600 window
  return p;
}

FluidParams2 LiquidBoxInviscidParams() {
  FluidParams2 p = LiquidBoxParams();
  p.viscosityStage = false;
  p.viscosityAtStart = false;
  return p;
}

template <class V>
void NeighbourScan(FluidParticle<V>* particles, int32_t count, NeighbourLinks& links, double h,
                   NeighbourSearch search) {
  if (count > links.Capacity()) {
    std::fprintf(stderr, "fluid step: %d particles, links for %d only\n", count, links.Capacity());
    std::abort();
  }
  if (search == NeighbourSearch::Grid && GridNeighbourScan(particles, count, links, h)) return;
  AllPairsNeighbourScan(particles, count, links, h);
}

template <class V>
void FluidPressures(FluidParticle<V>* particles, int32_t count, const FluidParams<V>& params) {
  for (int32_t i = 0; i < count; ++i) {
    FluidParticle<V>& p = particles[i];
    p.pressure = params.k * (p.density - params.restDensity);
    p.nearPressure = params.kNear * p.nearDensity;
  }
}

template <class V>
void FluidRelaxation(FluidParticle<V>* particles, int32_t count, const NeighbourLinks& links) {
  for (int32_t i = 0; i < count; ++i) {
    FluidParticle<V>& pi = particles[i];
    const NeighbourLink* own = links.Of(i);
    V sum{};
    for (int32_t l = 0; l < links.linkCount[i]; ++l) {
      const NeighbourLink& link = own[l];
      FluidParticle<V>& pj = particles[link.j];
      V e{};  // coincident particles (r = 0) exchange nothing
      if (link.r != 0) {
        V d = fluidvec::Sub(pj.pos, pi.pos);
        double D =
            (pi.pressure + pj.pressure) * link.q + (pi.nearPressure + pj.nearPressure) * link.q2;
        e = fluidvec::Scale(D / link.r, d);
      }
      pj.shift = fluidvec::Add(pj.shift, e);
      sum = fluidvec::Add(sum, e);
    }
    pi.shift = fluidvec::Sub(pi.shift, sum);
  }
}

template <class V>
void ViscousImpulse(FluidParticle<V>* particles, int32_t count, const NeighbourLinks& links) {
  for (int32_t i = 0; i < count; ++i) {
    FluidParticle<V>& pi = particles[i];
    const NeighbourLink* own = links.Of(i);
    for (int32_t l = 0; l < links.linkCount[i]; ++l) {
      const NeighbourLink& link = own[l];
      if (link.r == 0) continue;
      FluidParticle<V>& pj = particles[link.j];
      V n = fluidvec::Divide(fluidvec::Sub(pj.pos, pi.pos), link.r);
      double u = fluidvec::Dot(fluidvec::Sub(pi.vel, pj.vel), n);
      if (!(u > 0)) continue;  // receding pairs get nothing
      // (1 - r / h) is the link's q: the scan computed it from the same r and h.
      double impulse = (pj.viscQuadratic * (u * u) + pj.viscLinear * u) * link.q / 10;
      // The pair's closing speed falls by the whole impulse: more than u would turn the approach
      // into a faster separation, which grows with the square of the speed, step after step, until
      // it overflows. Viscosity damps an approach, at most to rest. Pairs closing slower than 2
      // units a step ((3u + 4) q <= 10 with the liquids' coefficients) never reach the cap.
      if (impulse > u) impulse = u;
      V half = fluidvec::Scale(impulse / 2, n);
      pi.vel = fluidvec::Sub(pi.vel, half);
      pj.vel = fluidvec::Add(pj.vel, half);
      pi.shift = fluidvec::Sub(pi.shift, half);
      pj.shift = fluidvec::Add(pj.shift, half);
    }
  }
}

template <class V>
void NeighbourStages(FluidParticle<V>* particles, int32_t count, NeighbourLinks& links,
                     const FluidParams<V>& params, bool viscosity, NeighbourSearch search) {
  NeighbourScan(particles, count, links, params.h, search);
  FluidPressures(particles, count, params);
  FluidRelaxation(particles, count, links);
  if (viscosity) ViscousImpulse(particles, count, links);
}

FluidColour DensityColour(double density) {
  // Each sextant of the hue circle, 0 to 5.
  static constexpr FluidColour kSextant[6] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                              {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
  // Density never exceeds the particle count, so n and the hue stay far inside 64 bits.
  int64_t n = RoundInt(density);
  int64_t hue = 360 - 36 * n;
  int64_t sextant = RoundInt(static_cast<double>(hue) / 60.0);
  int64_t wrapped = ((sextant % 6) + 6) % 6;
  return kSextant[wrapped];
}

#define FLUID_INSTANTIATE(V)                                                           \
  template void NeighbourStages<V>(FluidParticle<V>*, int32_t, NeighbourLinks&,        \
                                   const FluidParams<V>&, bool, NeighbourSearch);      \
  template void NeighbourScan<V>(FluidParticle<V>*, int32_t, NeighbourLinks&, double,  \
                                 NeighbourSearch);                                     \
  template void FluidPressures<V>(FluidParticle<V>*, int32_t, const FluidParams<V>&);  \
  template void FluidRelaxation<V>(FluidParticle<V>*, int32_t, const NeighbourLinks&); \
  template void ViscousImpulse<V>(FluidParticle<V>*, int32_t, const NeighbourLinks&);
FLUID_INSTANTIATE(Vec2)
FLUID_INSTANTIATE(Vec3)
#undef FLUID_INSTANTIATE
