// The stages of the fluid step after the prediction, and the settings of the five fluid programs.
#include "fluids/density_relaxation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fluids/neighbour_grid.h"
#include "fluids/packed_particles.h"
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
PackedParticle<V>* PackParticles(const FluidParticle<V>* particles, int32_t count) {
  // One working table per dimension, grown ahead so that the 2-D programs, which add their
  // particles one at a time, do not grow it again and again.
  static std::vector<PackedParticle<V>> packed;
  if (static_cast<size_t>(count) > packed.size()) packed.resize(std::max<size_t>(count, 2048));
  for (int32_t i = 0; i < count; ++i) {
    const FluidParticle<V>& p = particles[i];
    PackedParticle<V>& w = packed[i];
    w.pos = p.pos;
    w.vel = p.vel;
    w.shift = p.shift;
    w.density = p.density;
    w.nearDensity = p.nearDensity;
    w.pressure = p.pressure;
    w.nearPressure = p.nearPressure;
    w.viscLinear = p.viscLinear;
    w.viscQuadratic = p.viscQuadratic;
  }
  return packed.data();
}

template <class V>
void UnpackParticles(const PackedParticle<V>* packed, FluidParticle<V>* particles, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const PackedParticle<V>& w = packed[i];
    FluidParticle<V>& p = particles[i];
    p.vel = w.vel;
    p.shift = w.shift;
    p.density = w.density;
    p.nearDensity = w.nearDensity;
    p.pressure = w.pressure;
    p.nearPressure = w.nearPressure;
  }
}

namespace {

// The stages on the packed copy; the links are read from (and by the scan written to) the table.

template <class V>
void NeighbourScan(PackedParticle<V>* packed, FluidParticle<V>* particles, int32_t count, double h,
                   NeighbourSearch search) {
  if (search == NeighbourSearch::Grid && GridNeighbourScan(packed, particles, count, h)) return;
  AllPairsNeighbourScan(packed, particles, count, h);
}

template <class V>
void FluidPressures(PackedParticle<V>* packed, int32_t count, const FluidParams<V>& params) {
  for (int32_t i = 0; i < count; ++i) {
    PackedParticle<V>& p = packed[i];
    p.pressure = params.k * (p.density - params.restDensity);
    p.nearPressure = params.kNear * p.nearDensity;
  }
}

template <class V>
void FluidRelaxation(PackedParticle<V>* packed, const FluidParticle<V>* particles, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    PackedParticle<V>& pi = packed[i];
    const FluidParticle<V>& owner = particles[i];
    V sum{};
    for (int32_t l = 0; l < owner.linkCount; ++l) {
      const NeighbourLink& link = owner.links[l];
      PackedParticle<V>& pj = packed[link.j];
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
void ViscousImpulse(PackedParticle<V>* packed, const FluidParticle<V>* particles, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    PackedParticle<V>& pi = packed[i];
    const FluidParticle<V>& owner = particles[i];
    for (int32_t l = 0; l < owner.linkCount; ++l) {
      const NeighbourLink& link = owner.links[l];
      if (link.r == 0) continue;
      PackedParticle<V>& pj = packed[link.j];
      V n = fluidvec::Divide(fluidvec::Sub(pj.pos, pi.pos), link.r);
      double u = fluidvec::Dot(fluidvec::Sub(pi.vel, pj.vel), n);
      if (!(u > 0)) continue;  // receding pairs get nothing
      // (1 - r / h) is the link's q: the scan computed it from the same r and h.
      double impulse = (pj.viscQuadratic * (u * u) + pj.viscLinear * u) * link.q / 10;
      V half = fluidvec::Scale(impulse / 2, n);
      pi.vel = fluidvec::Sub(pi.vel, half);
      pj.vel = fluidvec::Add(pj.vel, half);
      pi.shift = fluidvec::Sub(pi.shift, half);
      pj.shift = fluidvec::Add(pj.shift, half);
    }
  }
}

}  // namespace

template <class V>
void NeighbourStages(FluidParticle<V>* particles, int32_t count, const FluidParams<V>& params,
                     bool viscosity, NeighbourSearch search) {
  PackedParticle<V>* packed = PackParticles(particles, count);
  NeighbourScan(packed, particles, count, params.h, search);
  FluidPressures(packed, count, params);
  FluidRelaxation(packed, particles, count);
  if (viscosity) ViscousImpulse(packed, particles, count);
  UnpackParticles(packed, particles, count);
}

// Each stage on its own: the same code on a packed copy made for the one stage.

template <class V>
void NeighbourScan(FluidParticle<V>* particles, int32_t count, double h, NeighbourSearch search) {
  PackedParticle<V>* packed = PackParticles(particles, count);
  NeighbourScan(packed, particles, count, h, search);
  UnpackParticles(packed, particles, count);
}

template <class V>
void FluidPressures(FluidParticle<V>* particles, int32_t count, const FluidParams<V>& params) {
  PackedParticle<V>* packed = PackParticles(particles, count);
  FluidPressures(packed, count, params);
  UnpackParticles(packed, particles, count);
}

template <class V>
void FluidRelaxation(FluidParticle<V>* particles, int32_t count) {
  PackedParticle<V>* packed = PackParticles(particles, count);
  FluidRelaxation(packed, particles, count);
  UnpackParticles(packed, particles, count);
}

template <class V>
void ViscousImpulse(FluidParticle<V>* particles, int32_t count) {
  PackedParticle<V>* packed = PackParticles(particles, count);
  ViscousImpulse(packed, particles, count);
  UnpackParticles(packed, particles, count);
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

#define FLUID_INSTANTIATE(V)                                                                       \
  template PackedParticle<V>* PackParticles<V>(const FluidParticle<V>*, int32_t);                  \
  template void UnpackParticles<V>(const PackedParticle<V>*, FluidParticle<V>*, int32_t);          \
  template void NeighbourStages<V>(FluidParticle<V>*, int32_t, const FluidParams<V>&, bool,        \
                                   NeighbourSearch);                                               \
  template void NeighbourScan<V>(FluidParticle<V>*, int32_t, double, NeighbourSearch);             \
  template void FluidPressures<V>(FluidParticle<V>*, int32_t, const FluidParams<V>&);              \
  template void FluidRelaxation<V>(FluidParticle<V>*, int32_t);                                    \
  template void ViscousImpulse<V>(FluidParticle<V>*, int32_t);
FLUID_INSTANTIATE(Vec2)
FLUID_INSTANTIATE(Vec3)
#undef FLUID_INSTANTIATE
