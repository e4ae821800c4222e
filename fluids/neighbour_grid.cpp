// The neighbour scans of the fluid step.
#include "fluids/neighbour_grid.h"

#include <cmath>


namespace {

// Whether the pair differs by more than h on every axis: such a pair is skipped before its
// distance is worked out.
inline bool FarOnEveryAxis(Vec2 d, double h) { return std::fabs(d.x) > h && std::fabs(d.y) > h; }
inline bool FarOnEveryAxis(Vec3 d, double h) {
  return std::fabs(d.x) > h && std::fabs(d.y) > h && std::fabs(d.z) > h;
}

// A pair i < j closer than h (r2 its squared distance): both densities grow, i's through its
// running sums, j's at once, and the link is recorded in i's list while that has room.
template <class V>
inline void TakePair(FluidParticle<V>* particles, int32_t i, int32_t j, double r2, double h,
                     double& sumD, double& sumN) {
  double r = std::sqrt(r2);
  double q = 1 - r / h;
  double q2 = q * q;
  double q3 = q * q2;
  sumD += q2;
  sumN += q3;
  FluidParticle<V>& pj = particles[j];
  pj.density += q2;
  pj.nearDensity += q3;
  FluidParticle<V>& pi = particles[i];
  if (pi.linkCount < LinkCap) {
    pi.links[pi.linkCount] = NeighbourLink{i, j, q, q2, r};
    ++pi.linkCount;
  }
}

}  // namespace

template <class V>
void AllPairsNeighbourScan(FluidParticle<V>* particles, int32_t count, double h) {
  const double h2 = h * h;
  for (int32_t i = 0; i < count - 1; ++i) {
    const V pos = particles[i].pos;
    double sumD = 0;
    double sumN = 0;
    for (int32_t j = i + 1; j < count; ++j) {
      V d = fluidvec::Sub(particles[j].pos, pos);
      if (FarOnEveryAxis(d, h)) continue;
      double r2 = fluidvec::Dot(d, d);
      if (!(r2 < h2)) continue;
      TakePair(particles, i, j, r2, h, sumD, sumN);
    }
    particles[i].density += sumD;
    particles[i].nearDensity += sumN;
  }
}

template <class V>
bool GridNeighbourScan(FluidParticle<V>* particles, int32_t count, double h) {
  (void)particles;
  (void)count;
  (void)h;
  return false;
}

template void AllPairsNeighbourScan<Vec2>(FluidParticle<Vec2>*, int32_t, double);
template void AllPairsNeighbourScan<Vec3>(FluidParticle<Vec3>*, int32_t, double);
template bool GridNeighbourScan<Vec2>(FluidParticle<Vec2>*, int32_t, double);
template bool GridNeighbourScan<Vec3>(FluidParticle<Vec3>*, int32_t, double);
