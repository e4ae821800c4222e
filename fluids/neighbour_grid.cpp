// The neighbour scans of the fluid step.
#include "fluids/neighbour_grid.h"

#include <algorithm>
#include <array>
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

namespace {

inline double Axis(const Vec2& v, int a) { return a == 0 ? v.x : v.y; }
inline double Axis(const Vec3& v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }

constexpr int32_t kGridParticles = 2048;  // the largest table the grid serves (1801 slots at most)
constexpr int kMaxCells = 4096;
constexpr double kFarCoordinate = 1e9;  // beyond this, cell indices would lose their margin

struct Hit {
  int32_t j;
  double r2;
};

// The grid's working tables, fixed in size, so a step takes no memory.
struct GridTables {
  std::array<int32_t, kGridParticles> cellOf;   // -1: not finite, never a neighbour
  std::array<int32_t, kMaxCells + 1> cellStart;
  std::array<int32_t, kGridParticles> sortedIndex;  // particle indices by cell, ascending within one
  std::array<Hit, kGridParticles> hits;
};
GridTables tables;

}  // namespace

template <class V>
bool GridNeighbourScan(FluidParticle<V>* particles, int32_t count, double h) {
  constexpr int kDim = fluidvec::kDim<V>;
  constexpr int kAxisCells = kDim == 2 ? 64 : 16;
  if (count < 2 || count > kGridParticles) return false;
  GridTables& g = tables;

  // Bounds of the finite positions. Particles at non-finite positions are never within h of
  // anything (their differences are not finite), so they stay out of the grid.
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  bool any = false;
  for (int32_t i = 0; i < count; ++i) {
    const V& p = particles[i].pos;
    bool finite = true;
    for (int a = 0; a < kDim; ++a) finite = finite && std::isfinite(Axis(p, a));
    if (!finite) continue;
    for (int a = 0; a < kDim; ++a) {
      const double x = Axis(p, a);
      if (std::fabs(x) > kFarCoordinate) return false;
      if (!any || x < lo[a]) lo[a] = x;
      if (!any || x > hi[a]) hi[a] = x;
    }
    any = true;
  }
  // Cells a little wider than h, so that a pair within h lies in the same or adjacent cells
  // whatever the rounding of the cell coordinates; wider still where the axis would need too many.
  int n[3] = {1, 1, 1};
  double inv[3] = {0, 0, 0};
  for (int a = 0; a < kDim; ++a) {
    const double extent = hi[a] - lo[a];
    double size = h * 1.015625;
    n[a] = static_cast<int>(extent / size) + 1;
    if (n[a] > kAxisCells) {
      n[a] = kAxisCells;
      size = extent / (kAxisCells - 1);
    }
    inv[a] = 1 / size;
  }
  const int cells = n[0] * n[1] * n[2];

  auto cellCoord = [&](const V& p, int a) {
    int c = static_cast<int>((Axis(p, a) - lo[a]) * inv[a]);
    return c < n[a] ? c : n[a] - 1;
  };
  g.cellStart.fill(0);
  for (int32_t i = 0; i < count; ++i) {
    const V& p = particles[i].pos;
    bool finite = true;
    for (int a = 0; a < kDim; ++a) finite = finite && std::isfinite(Axis(p, a));
    int32_t key = -1;
    if (finite) {
      key = 0;
      for (int a = kDim - 1; a >= 0; --a) key = key * n[a] + cellCoord(p, a);
      ++g.cellStart[key + 1];
    }
    g.cellOf[i] = key;
  }
  for (int c = 0; c < cells; ++c) g.cellStart[c + 1] += g.cellStart[c];
  {
    std::array<int32_t, kMaxCells + 1>& fill = g.cellStart;  // advanced, then shifted back below
    for (int32_t i = 0; i < count; ++i) {
      if (g.cellOf[i] >= 0) g.sortedIndex[fill[g.cellOf[i]]++] = i;
    }
    for (int c = cells; c > 0; --c) fill[c] = fill[c - 1];
    fill[0] = 0;
  }

  const double h2 = h * h;
  for (int32_t i = 0; i < count - 1; ++i) {
    double sumD = 0;
    double sumN = 0;
    const int32_t key = g.cellOf[i];
    if (key >= 0) {
      const V pos = particles[i].pos;
      int c[3] = {0, 0, 0};
      for (int a = 0; a < kDim; ++a) c[a] = cellCoord(pos, a);
      int32_t hitCount = 0;
      const int zLo = kDim == 3 ? std::max(c[2] - 1, 0) : 0;
      const int zHi = kDim == 3 ? std::min(c[2] + 1, n[2] - 1) : 0;
      const int x0 = std::max(c[0] - 1, 0), x1 = std::min(c[0] + 1, n[0] - 1);
      for (int z = zLo; z <= zHi; ++z) {
        for (int y = std::max(c[1] - 1, 0); y <= std::min(c[1] + 1, n[1] - 1); ++y) {
          // The cells x0 .. x1 of one row are consecutive in the sorted table.
          const int rowKey = (z * n[1] + y) * n[0];
          const int32_t from = g.cellStart[rowKey + x0], to = g.cellStart[rowKey + x1 + 1];
          for (int32_t k = from; k < to; ++k) {
            const int32_t j = g.sortedIndex[k];
            if (j <= i) continue;
            V d = fluidvec::Sub(particles[j].pos, pos);
            double r2 = fluidvec::Dot(d, d);
            if (r2 < h2) g.hits[hitCount++] = Hit{j, r2};
          }
        }
      }
      // The pairs in increasing j, as the scan over every pair meets them.
      std::sort(g.hits.begin(), g.hits.begin() + hitCount,
                [](const Hit& a, const Hit& b) { return a.j < b.j; });
      for (int32_t k = 0; k < hitCount; ++k) {
        TakePair(particles, i, g.hits[k].j, g.hits[k].r2, h, sumD, sumN);
      }
    }
    particles[i].density += sumD;
    particles[i].nearDensity += sumN;
  }
  return true;
}

template void AllPairsNeighbourScan<Vec2>(FluidParticle<Vec2>*, int32_t, double);
template void AllPairsNeighbourScan<Vec3>(FluidParticle<Vec3>*, int32_t, double);
template bool GridNeighbourScan<Vec2>(FluidParticle<Vec2>*, int32_t, double);
template bool GridNeighbourScan<Vec3>(FluidParticle<Vec3>*, int32_t, double);
