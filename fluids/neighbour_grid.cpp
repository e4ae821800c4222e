// The neighbour scans of the fluid step.
#include "fluids/neighbour_grid.h"

#include <immintrin.h>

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
// the link is appended to i's links (own) while they have room. The number of links is counted
// here and stored by the caller once i is done.
template <class V>
inline void TakePair(FluidParticle<V>* particles, NeighbourLink* own, int32_t i, int32_t j,
                     const PairFigures& f, double& sumD, double& sumN, int32_t& linkCount) {
  sumD += f.q2;
  sumN += f.q3;
  FluidParticle<V>& pj = particles[j];
  pj.density += f.q2;
  pj.nearDensity += f.q3;
  if (linkCount < LinkCap) {
    own[linkCount] = NeighbourLink{i, j, f.q, f.q2, f.r};
    ++linkCount;
  }
}

// Particle i's place in the link table: its links start where those of i - 1 ended.
inline NeighbourLink* StartLinks(NeighbourLinks& links, int32_t i, int32_t& total) {
  links.first[i] = total;
  return links.links.data() + total;
}
inline void EndLinks(NeighbourLinks& links, int32_t i, int32_t linkCount, int32_t& total) {
  links.linkCount[i] = linkCount;
  total += linkCount;
}

}  // namespace

template <class V>
void AllPairsNeighbourScan(FluidParticle<V>* particles, int32_t count, NeighbourLinks& links,
                           double h) {
  const double h2 = h * h;
  int32_t total = 0;
  for (int32_t i = 0; i < count; ++i) {
    const V pos = particles[i].pos;
    double sumD = 0;
    double sumN = 0;
    NeighbourLink* own = StartLinks(links, i, total);
    int32_t n = 0;
    for (int32_t j = i + 1; j < count; ++j) {
      V d = fluidvec::Sub(particles[j].pos, pos);
      if (FarOnEveryAxis(d, h)) continue;
      double r2 = fluidvec::Dot(d, d);
      if (!(r2 < h2)) continue;
      TakePair(particles, own, i, j, Figures(r2, h), sumD, sumN, n);
    }
    EndLinks(links, i, n, total);
    particles[i].density += sumD;
    particles[i].nearDensity += sumN;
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
// Cells on axis a are a little over h / reach[a] wide, so a pair within h lies at most reach[a]
// cells apart on that axis whatever the rounding of the cell coordinates. In 3-D the cells are
// a third of h along x and h across: a particle then visits 9 rows of cells instead of 25, for
// a few more candidates, which cost less than the rows.
template <int kDim>
constexpr int kReach[3] = {kDim == 3 ? 3 : 2, kDim == 3 ? 1 : 2, 1};

// One run of candidates, k = from .. to - 1 of the sorted table, for particle i at p: every j =
// index[k] above i whose squared distance dx dx + dy dy (+ dz dz), worked out in that order as the
// scan over every pair does, is below h2 is appended, with that distance, to hitJ and hitR2, in
// run order. Both forms return the new number of hits; the wide one writes up to a whole vector
// past it, so the hit tables keep 16 entries of room.
struct Run {
  const double* x;
  const double* y;
  const double* z;
  const int32_t* index;
  double px, py, pz, h2;
  int32_t i;
};

// Without branches: about one candidate in four is a hit, at no pattern.
template <int kDim>
int32_t TestRunPlain(const Run& run, int32_t from, int32_t to, int32_t* hitJ, double* hitR2,
                     int32_t hits) {
  for (int32_t k = from; k < to; ++k) {
    const double dx = run.x[k] - run.px;
    const double dy = run.y[k] - run.py;
    double r2 = dx * dx + dy * dy;
    if constexpr (kDim == 3) {
      const double dz = run.z[k] - run.pz;
      r2 = r2 + dz * dz;
    }
    const int32_t j = run.index[k];
    hitJ[hits] = j;
    hitR2[hits] = r2;
    hits += static_cast<int32_t>(r2 < run.h2) & static_cast<int32_t>(j > run.i);
  }
  return hits;
}

// Eight candidates at a time (the lanes past the run masked off); the hits among the eight are
// packed together and stored at once. Each lane rounds its additions and multiplications as the
// plain form does (no fused multiply-add: the build forbids contraction), so the decisions are
// the same.
template <int kDim>
__attribute__((target("avx512f"))) int32_t TestRunAvx512(const Run& run, int32_t from, int32_t to,
                                                         int32_t* hitJ, double* hitR2,
                                                         int32_t hits) {
  const __m512d px = _mm512_set1_pd(run.px), py = _mm512_set1_pd(run.py);
  const __m512d pz = _mm512_set1_pd(run.pz), h2 = _mm512_set1_pd(run.h2);
  const __m512i i = _mm512_set1_epi32(run.i);
  for (int32_t k = from; k < to; k += 8) {
    const __mmask8 lanes = static_cast<__mmask8>((1u << std::min(to - k, 8)) - 1);
    const __m512d dx = _mm512_sub_pd(_mm512_maskz_loadu_pd(lanes, run.x + k), px);
    const __m512d dy = _mm512_sub_pd(_mm512_maskz_loadu_pd(lanes, run.y + k), py);
    __m512d r2 = _mm512_add_pd(_mm512_mul_pd(dx, dx), _mm512_mul_pd(dy, dy));
    if constexpr (kDim == 3) {
      const __m512d dz = _mm512_sub_pd(_mm512_maskz_loadu_pd(lanes, run.z + k), pz);
      r2 = _mm512_add_pd(r2, _mm512_mul_pd(dz, dz));
    }
    const __m512i j = _mm512_maskz_loadu_epi32(lanes, run.index + k);
    const __mmask8 hit = _mm512_mask_cmp_pd_mask(lanes, r2, h2, _CMP_LT_OQ) &
                         static_cast<__mmask8>(_mm512_mask_cmpgt_epi32_mask(lanes, j, i));
    _mm512_storeu_si512(hitJ + hits, _mm512_maskz_compress_epi32(hit, j));
    _mm512_storeu_pd(hitR2 + hits, _mm512_maskz_compress_pd(hit, r2));
    hits += std::popcount(static_cast<unsigned>(hit));
  }
  return hits;
}

bool useWideVectors = WideVectorsAvailable();

// The cells of one step: n[a] cells on axis a from lo[a], each 1 / inv[a] wide.
struct Grid {
  double lo[3] = {0, 0, 0};
  double inv[3] = {0, 0, 0};
  int n[3] = {1, 1, 1};
};

template <class V>
inline int CellCoord(const Grid& grid, const V& p, int a) {
  int c = static_cast<int>((Axis(p, a) - grid.lo[a]) * grid.inv[a]);
  return c < grid.n[a] ? c : grid.n[a] - 1;
}

// The grid's working tables, fixed in size, so a step takes no memory.
struct GridTables {
  std::array<int32_t, kGridParticles> cellOf;  // -1: not finite, never a neighbour
  std::array<int32_t, kMaxCells + 1> cellStart;
  // Particle indices by cell, ascending within one, from entry 1: entry 0 is -1, so that the
  // entry before any cell's first, sortedIndex[cellStart[c + 1]], is always there to read.
  std::array<int32_t, kGridParticles + 1> sortedIndex;
  std::array<std::array<double, kGridParticles>, 3> sortedPos;  // their positions, axis by axis
  // The pairs of the particle being scanned: first as the runs give them (index and squared
  // distance, room for a whole vector past the end), then marked by index in isHit (all zero
  // between particles, room for a word past the end) with r2Of[j] their squared distance, then
  // in increasing j.
  std::array<int32_t, kGridParticles + 16> runJ;
  std::array<double, kGridParticles + 16> runR2;
  std::array<uint8_t, kGridParticles + 64> isHit;
  std::array<int32_t, 64> rankOf;  // the place of each hit in increasing j
  std::array<double, kGridParticles> r2Of;
  std::array<int32_t, kGridParticles> hitJ;
  std::array<double, kGridParticles> hitR2;
  std::array<PairFigures, kGridParticles> hitFigures;
};
GridTables tables;

// The hits of particle i (runJ, runR2) in increasing j (hitJ, hitR2): each marked by one byte
// (plain stores, which do not wait for one another as setting bits of one word would), then the
// marks of 64 indices at a time gathered into the bits of one word and walked, until every hit is
// found. Each particle sits in one cell, so no j is marked twice.
inline void OrderHitsByMarks(GridTables& g, int32_t i, int32_t hitCount) {
  for (int32_t k = 0; k < hitCount; ++k) {
    const int32_t j = g.runJ[k];
    g.isHit[j] = 1;
    g.r2Of[j] = g.runR2[k];
  }
  for (int32_t base = i + 1, found = 0; found < hitCount; base += 64) {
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
      g.hitJ[found] = j;
      g.hitR2[found] = g.r2Of[j];
      ++found;
    }
  }
}

// The same order by rank: each hit goes to the place given by the number of hits with a lower j,
// counted for sixteen hits at once against every other hit, with no branch that depends on the
// data. Used up to 64 hits, where counting costs less than walking the marks.
__attribute__((target("avx512f"))) inline void OrderHitsAvx512(GridTables& g, int32_t i,
                                                               int32_t hitCount) {
  if (hitCount > 64) {
    OrderHitsByMarks(g, i, hitCount);
    return;
  }
  for (int32_t k = 0; k < hitCount; k += 16) {
    const __mmask16 lanes = static_cast<__mmask16>((1u << std::min(hitCount - k, 16)) - 1);
    const __m512i j = _mm512_maskz_loadu_epi32(lanes, g.runJ.data() + k);
    __m512i rank = _mm512_setzero_si512();
    for (int32_t m = 0; m < hitCount; ++m) {
      const __mmask16 above = _mm512_cmplt_epi32_mask(_mm512_set1_epi32(g.runJ[m]), j);
      rank = _mm512_mask_add_epi32(rank, above, rank, _mm512_set1_epi32(1));
    }
    _mm512_storeu_si512(g.rankOf.data() + k, rank);
  }
  for (int32_t k = 0; k < hitCount; ++k) {
    g.hitJ[g.rankOf[k]] = g.runJ[k];
    g.hitR2[g.rankOf[k]] = g.runR2[k];
  }
}

// The pairs of every particle in turn, from the grid built by GridNeighbourScan. Made twice: with
// the candidates tested by the plain code, and, in a copy compiled for processors with 512-bit
// vectors, by the wide code (the compiler then also works out the figures of eight pairs at
// once; they round the same).
template <class V, bool kWide>
[[gnu::always_inline]] inline void ScanPairs(const Grid& grid, FluidParticle<V>* particles,
                                             int32_t count, NeighbourLinks& links, double h) {
  constexpr int kDim = fluidvec::kDim<V>;
  GridTables& g = tables;
  const double h2 = h * h;
  const double* sx = g.sortedPos[0].data();
  const double* sy = g.sortedPos[1].data();
  const double* sz = g.sortedPos[2].data();
  int32_t total = 0;
  for (int32_t i = 0; i < count; ++i) {
    double sumD = 0;
    double sumN = 0;
    NeighbourLink* own = StartLinks(links, i, total);
    int32_t n = 0;
    if (g.cellOf[i] >= 0) {
      const V pos = particles[i].pos;
      int c[3] = {0, 0, 0};
      for (int a = 0; a < kDim; ++a) c[a] = CellCoord(grid, pos, a);
      // Every j > i within h, the same d and r2 as the scan over every pair works out, run by run.
      const Run run{sx,
                    sy,
                    sz,
                    g.sortedIndex.data() + 1,
                    Axis(pos, 0),
                    Axis(pos, 1),
                    kDim == 3 ? Axis(pos, 2) : 0,
                    h2,
                    i};
      int32_t hitCount = 0;
      const int zLo = kDim == 3 ? std::max(c[2] - kReach<kDim>[2], 0) : 0;
      const int zHi = kDim == 3 ? std::min(c[2] + kReach<kDim>[2], grid.n[2] - 1) : 0;
      const int yLo = std::max(c[1] - kReach<kDim>[1], 0);
      const int yHi = std::min(c[1] + kReach<kDim>[1], grid.n[1] - 1);
      const int x0 = std::max(c[0] - kReach<kDim>[0], 0);
      const int x1 = std::min(c[0] + kReach<kDim>[0], grid.n[0] - 1);
      for (int z = zLo; z <= zHi; ++z) {
        for (int y = yLo; y <= yHi; ++y) {
          // The cells x0 .. x1 of one row are consecutive in the sorted table.
          // Cells at either end of the run whose particles all come before i (indices ascend
          // within a cell, so its last one tells) are left out: particles keep much of the
          // order in which they were made, so many rows hold only lower indices.
          const int32_t* start = &g.cellStart[(z * grid.n[1] + y) * grid.n[0]];
          int xa = x0, xb = x1;
          while (xa <= xb && (start[xa + 1] == start[xa] || g.sortedIndex[start[xa + 1]] <= i)) {
            ++xa;
          }
          while (xb >= xa && (start[xb + 1] == start[xb] || g.sortedIndex[start[xb + 1]] <= i)) {
            --xb;
          }
          const int32_t from = start[xa], to = start[xb + 1];
          if constexpr (kWide) {
            hitCount = TestRunAvx512<kDim>(run, from, to, g.runJ.data(), g.runR2.data(), hitCount);
          } else {
            hitCount = TestRunPlain<kDim>(run, from, to, g.runJ.data(), g.runR2.data(), hitCount);
          }
        }
      }
      // The hits in increasing j, as the scan over every pair meets them.
      if constexpr (kWide) {
        OrderHitsAvx512(g, i, hitCount);
      } else {
        OrderHitsByMarks(g, i, hitCount);
      }
      for (int32_t k = 0; k < hitCount; ++k) g.hitFigures[k] = Figures(g.hitR2[k], h);
      for (int32_t k = 0; k < hitCount; ++k) {
        TakePair(particles, own, i, g.hitJ[k], g.hitFigures[k], sumD, sumN, n);
      }
    }
    EndLinks(links, i, n, total);
    particles[i].density += sumD;
    particles[i].nearDensity += sumN;
  }
}

template <class V>
void ScanPairsPlain(const Grid& grid, FluidParticle<V>* particles, int32_t count,
                    NeighbourLinks& links, double h) {
  ScanPairs<V, false>(grid, particles, count, links, h);
}

template <class V>
__attribute__((target("avx512f"))) void ScanPairsWide(const Grid& grid, FluidParticle<V>* particles,
                                                      int32_t count, NeighbourLinks& links,
                                                      double h) {
  ScanPairs<V, true>(grid, particles, count, links, h);
}

}  // namespace

template <class V>
bool GridNeighbourScan(FluidParticle<V>* particles, int32_t count, NeighbourLinks& links,
                       double h) {
  constexpr int kDim = fluidvec::kDim<V>;
  // The most cells on each axis: kMaxCells at most in all.
  constexpr int kAxisCells[3] = {kDim == 2 ? 128 : 64, kDim == 2 ? 128 : 16, 16};
  if (count < 2 || count > kGridParticles) return false;
  GridTables& g = tables;

  // Bounds of the finite positions. Particles at non-finite positions are never within h of
  // anything (their differences are not finite), so they stay out of the grid.
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  bool any = false;
  for (int32_t i = 0; i < count; ++i) {
    const V& p = particles[i].pos;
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
  Grid grid;
  int* n = grid.n;
  for (int a = 0; a < kDim; ++a) {
    const double extent = hi[a] - lo[a];
    double size = h * 1.015625 / kReach<kDim>[a];
    n[a] = static_cast<int>(extent / size) + 1;
    if (n[a] > kAxisCells[a]) {
      n[a] = kAxisCells[a];
      size = extent / (kAxisCells[a] - 1);
    }
    grid.lo[a] = lo[a];
    grid.inv[a] = 1 / size;
  }
  const int cells = n[0] * n[1] * n[2];

  std::fill(g.cellStart.begin(), g.cellStart.begin() + cells + 1, 0);
  g.sortedIndex[0] = -1;
  for (int32_t i = 0; i < count; ++i) {
    const V& p = particles[i].pos;
    int32_t key = -1;
    if (Finite(p)) {
      key = 0;
      for (int a = kDim - 1; a >= 0; --a) key = key * n[a] + CellCoord(grid, p, a);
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
      g.sortedIndex[k + 1] = i;
      for (int a = 0; a < kDim; ++a) g.sortedPos[a][k] = Axis(particles[i].pos, a);
    }
    for (int c = cells; c > 0; --c) fill[c] = fill[c - 1];
    fill[0] = 0;
  }

  if (useWideVectors) {
    ScanPairsWide(grid, particles, count, links, h);
  } else {
    ScanPairsPlain(grid, particles, count, links, h);
  }
  return true;
}

bool WideVectorsAvailable() { return __builtin_cpu_supports("avx512f"); }

void UseWideVectors(bool use) { useWideVectors = use && WideVectorsAvailable(); }

#define NEIGHBOUR_INSTANTIATE(V)                                                               \
  template void AllPairsNeighbourScan<V>(FluidParticle<V>*, int32_t, NeighbourLinks&, double); \
  template bool GridNeighbourScan<V>(FluidParticle<V>*, int32_t, NeighbourLinks&, double);
NEIGHBOUR_INSTANTIATE(Vec2)
NEIGHBOUR_INSTANTIATE(Vec3)
#undef NEIGHBOUR_INSTANTIATE
