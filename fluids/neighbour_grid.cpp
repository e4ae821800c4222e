// The neighbour scans of the fluid step.
#include "fluids/neighbour_grid.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// Whether the pair differs by more than h on every axis: such a pair is skipped before its
// distance is worked out.
inline bool FarOnEveryAxis(Vec2 d, double h) { return std::fabs(d.x) > h && std::fabs(d.y) > h; }
inline bool FarOnEveryAxis(Vec3 d, double h) {
  return std::fabs(d.x) > h && std::fabs(d.y) > h && std::fabs(d.z) > h;
}

// The figures of a pair closer than h, from its squared distance r2.
struct PairFigures {
  double r;
  double q;   // 1 - r / h
  double q2;  // q * q
  double q3;  // q * q2
};

inline PairFigures Figures(double r2, double h) {
  PairFigures f;
  f.r = std::sqrt(r2);
  f.q = 1 - f.r / h;
  f.q2 = f.q * f.q;
  f.q3 = f.q * f.q2;
  return f;
}

// A pair i < j closer than h: both densities grow, i's through its running sums, j's at once, and
// the link is recorded in i's list while that has room.
template <class V>
inline void TakePair(PackedParticle<V>* packed, FluidParticle<V>& pi, int32_t i, int32_t j,
                     const PairFigures& f, double& sumD, double& sumN) {
  sumD += f.q2;
  sumN += f.q3;
  PackedParticle<V>& pj = packed[j];
  pj.density += f.q2;
  pj.nearDensity += f.q3;
  if (pi.linkCount < LinkCap) {
    pi.links[pi.linkCount] = NeighbourLink{i, j, f.q, f.q2, f.r};
    ++pi.linkCount;
  }
}

}  // namespace

template <class V>
void AllPairsNeighbourScan(PackedParticle<V>* packed, FluidParticle<V>* particles, int32_t count,
                           double h) {
  const double h2 = h * h;
  for (int32_t i = 0; i < count - 1; ++i) {
    const V pos = packed[i].pos;
    double sumD = 0;
    double sumN = 0;
    for (int32_t j = i + 1; j < count; ++j) {
      V d = fluidvec::Sub(packed[j].pos, pos);
      if (FarOnEveryAxis(d, h)) continue;
      double r2 = fluidvec::Dot(d, d);
      if (!(r2 < h2)) continue;
      TakePair(packed, particles[i], i, j, Figures(r2, h), sumD, sumN);
    }
    packed[i].density += sumD;
    packed[i].nearDensity += sumN;
  }
}

namespace {

inline double Axis(const Vec2& v, int a) { return a == 0 ? v.x : v.y; }
inline double Axis(const Vec3& v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }

template <class V>
inline bool Finite(const V& p) {
  bool finite = true;
  for (int a = 0; a < fluidvec::kDim<V>; ++a) finite = finite && std::isfinite(Axis(p, a));
  return finite;
}

constexpr int32_t kGridParticles = 2048;  // the largest table the grid serves (1801 slots at most)
constexpr int kMaxCells = 32768;
constexpr double kFarCoordinate = 1e9;  // beyond this, cell indices would lose their margin
// Cells are a little over h / kReach wide, so a pair within h lies at most kReach cells apart on
// every axis whatever the rounding of the cell coordinates.
constexpr int kReach = 2;

// The grid's working tables, fixed in size, so a step takes no memory.
struct GridTables {
  std::array<int32_t, kGridParticles> cellOf;  // -1: not finite, never a neighbour
  std::array<int32_t, kMaxCells + 1> cellStart;
  // Particle indices by cell, ascending within one.
  std::array<int32_t, kGridParticles> sortedIndex;
  std::array<std::array<double, kGridParticles>, 3> sortedPos;  // their positions, axis by axis
  // The pairs of the particle being scanned: isHit[j] marks a j found within h (all zero between
  // particles), r2Of[j] its squared distance; then the same pairs in increasing j, with figures.
  std::array<uint8_t, kGridParticles + 64> isHit;
  std::array<double, kGridParticles> r2Of;
  std::array<double, kGridParticles> runR2;  // squared distances of one run of candidates
  std::array<int32_t, kGridParticles> hitJ;
  std::array<double, kGridParticles> hitR2;
  std::array<PairFigures, kGridParticles> hitFigures;
};
GridTables tables;

}  // namespace

template <class V>
bool GridNeighbourScan(PackedParticle<V>* packed, FluidParticle<V>* particles, int32_t count,
                       double h) {
  constexpr int kDim = fluidvec::kDim<V>;
  constexpr int kAxisCells = kDim == 2 ? 128 : 32;
  if (count < 2 || count > kGridParticles) return false;
  GridTables& g = tables;

  // Bounds of the finite positions. Particles at non-finite positions are never within h of
  // anything (their differences are not finite), so they stay out of the grid.
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  bool any = false;
  for (int32_t i = 0; i < count; ++i) {
    const V& p = packed[i].pos;
    if (!Finite(p)) continue;
    for (int a = 0; a < kDim; ++a) {
      const double x = Axis(p, a);
      if (std::fabs(x) > kFarCoordinate) return false;
      if (!any || x < lo[a]) lo[a] = x;
      if (!any || x > hi[a]) hi[a] = x;
    }
    any = true;
  }
  // Wider cells where an axis would need too many.
  int n[3] = {1, 1, 1};
  double inv[3] = {0, 0, 0};
  for (int a = 0; a < kDim; ++a) {
    const double extent = hi[a] - lo[a];
    double size = h * 1.015625 / kReach;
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
  std::fill(g.cellStart.begin(), g.cellStart.begin() + cells + 1, 0);
  for (int32_t i = 0; i < count; ++i) {
    const V& p = packed[i].pos;
    int32_t key = -1;
    if (Finite(p)) {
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
      if (g.cellOf[i] < 0) continue;
      const int32_t k = fill[g.cellOf[i]]++;
      g.sortedIndex[k] = i;
      for (int a = 0; a < kDim; ++a) g.sortedPos[a][k] = Axis(packed[i].pos, a);
    }
    for (int c = cells; c > 0; --c) fill[c] = fill[c - 1];
    fill[0] = 0;
  }

  const double h2 = h * h;
  const double* sx = g.sortedPos[0].data();
  const double* sy = g.sortedPos[1].data();
  const double* sz = g.sortedPos[2].data();
  for (int32_t i = 0; i < count - 1; ++i) {
    double sumD = 0;
    double sumN = 0;
    if (g.cellOf[i] >= 0) {
      const V pos = packed[i].pos;
      int c[3] = {0, 0, 0};
      for (int a = 0; a < kDim; ++a) c[a] = cellCoord(pos, a);
      // Mark every j > i within h, the same d and r2 as the scan over every pair works out, and
      // count the marks: the count, not the highest j marked, ends the walk below, since a
      // running maximum made every candidate wait for the compare and select of the one before.
      int32_t hitsMarked = 0;
      const int zLo = kDim == 3 ? std::max(c[2] - kReach, 0) : 0;
      const int zHi = kDim == 3 ? std::min(c[2] + kReach, n[2] - 1) : 0;
      const int yLo = std::max(c[1] - kReach, 0), yHi = std::min(c[1] + kReach, n[1] - 1);
      const int x0 = std::max(c[0] - kReach, 0), x1 = std::min(c[0] + kReach, n[0] - 1);
      const double px = Axis(pos, 0), py = Axis(pos, 1), pz = kDim == 3 ? Axis(pos, 2) : 0;
      for (int z = zLo; z <= zHi; ++z) {
        for (int y = yLo; y <= yHi; ++y) {
          // The cells x0 .. x1 of one row are consecutive in the sorted table.
          // Cells at either end of the run whose particles all come before i (indices ascend
          // within a cell, so its last one tells) are left out: particles keep much of the
          // order in which they were made, so many rows hold only lower indices.
          const int32_t* start = &g.cellStart[(z * n[1] + y) * n[0]];
          int xa = x0, xb = x1;
          while (xa <= xb &&
                 (start[xa + 1] == start[xa] || g.sortedIndex[start[xa + 1] - 1] <= i)) {
            ++xa;
          }
          while (xb >= xa &&
                 (start[xb + 1] == start[xb] || g.sortedIndex[start[xb + 1] - 1] <= i)) {
            --xb;
          }
          const int32_t from = start[xa], to = start[xb + 1];
          // First the squared distances of the whole run (a loop the compiler vectorises), then
          // the marks, written without branches: about one candidate in four is a hit, at no
          // pattern.
          double* r2 = g.runR2.data();
          for (int32_t k = from; k < to; ++k) {
            const double dx = sx[k] - px;
            const double dy = sy[k] - py;
            if constexpr (kDim == 3) {
              const double dz = sz[k] - pz;
              r2[k - from] = dx * dx + dy * dy + dz * dz;
            } else {
              r2[k - from] = dx * dx + dy * dy;
            }
          }
          for (int32_t k = from; k < to; ++k) {
            const int32_t j = g.sortedIndex[k];
            const int32_t hit =
                static_cast<int32_t>(r2[k - from] < h2) & static_cast<int32_t>(j > i);
            g.r2Of[j] = r2[k - from];
            g.isHit[j] = static_cast<uint8_t>(hit);
            hitsMarked += hit;
          }
        }
      }
      // The marked pairs in increasing j, as the scan over every pair meets them: the marks of 64
      // indices at a time gathered into the bits of one word (the table has room past its end),
      // until every mark is found. Each particle sits in one cell, so no j is marked twice.
      int32_t hitCount = 0;
      for (int32_t base = i + 1; hitCount < hitsMarked; base += 64) {
        uint64_t bits = 0;
        for (int w = 0; w < 8; ++w) {
          uint64_t marks;  // eight marks of 0 or 1, one a byte
          std::memcpy(&marks, &g.isHit[base + 8 * w], sizeof marks);
          // The multiplication moves the low bit of byte b to bit 56 + b, with no carries.
          bits |= ((marks * 0x0102040810204080u) >> 56) << (8 * w);
        }
        while (bits != 0) {
          const int32_t j = base + std::countr_zero(bits);
          bits &= bits - 1;
          g.isHit[j] = 0;
          g.hitJ[hitCount] = j;
          g.hitR2[hitCount] = g.r2Of[j];
          ++hitCount;
        }
      }
      for (int32_t k = 0; k < hitCount; ++k) g.hitFigures[k] = Figures(g.hitR2[k], h);
      FluidParticle<V>& pi = particles[i];
      for (int32_t k = 0; k < hitCount; ++k) {
        TakePair(packed, pi, i, g.hitJ[k], g.hitFigures[k], sumD, sumN);
      }
    }
    packed[i].density += sumD;
    packed[i].nearDensity += sumN;
  }
  return true;
}

#define NEIGHBOUR_INSTANTIATE(V)                                                                   \
  template void AllPairsNeighbourScan<V>(PackedParticle<V>*, FluidParticle<V>*, int32_t, double); \
  template bool GridNeighbourScan<V>(PackedParticle<V>*, FluidParticle<V>*, int32_t, double);
NEIGHBOUR_INSTANTIATE(Vec2)
NEIGHBOUR_INSTANTIATE(Vec3)
#undef NEIGHBOUR_INSTANTIATE
