// The grid neighbour search against the scan over every pair: the same links in the same order and
// bit-identical densities and positions, step after step, on spread-out, dense and hostile inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "fluids/density_relaxation.h"
#include "fluids/neighbour_grid.h"
#include "fluids/start_block.h"
#include "platform/runtime.h"

namespace {

double Uniform(double lo, double hi) {
  return lo + (hi - lo) * RandomBelow(1 << 30) / double(1 << 30);
}

// The particles bit for bit, and each particle's links entry by entry.
template <class V>
void ExpectSame(const std::vector<FluidParticle<V>>& a, const NeighbourLinks& aLinks,
                const std::vector<FluidParticle<V>>& b, const NeighbourLinks& bLinks) {
  for (int32_t i = 0; i < static_cast<int32_t>(a.size()); ++i) {
    const FluidParticle<V>& p = a[i];
    const FluidParticle<V>& q = b[i];
    ASSERT_EQ(std::memcmp(&p.pos, &q.pos, sizeof p.pos), 0) << i;
    ASSERT_EQ(std::memcmp(&p.prev, &q.prev, sizeof p.prev), 0) << i;
    ASSERT_EQ(std::memcmp(&p.shift, &q.shift, sizeof p.shift), 0) << i;
    ASSERT_EQ(std::memcmp(&p.vel, &q.vel, sizeof p.vel), 0) << i;
    ASSERT_EQ(std::memcmp(&p.density, &q.density, sizeof(double)), 0) << i;
    ASSERT_EQ(std::memcmp(&p.nearDensity, &q.nearDensity, sizeof(double)), 0) << i;
    ASSERT_EQ(aLinks.linkCount[i], bLinks.linkCount[i]) << i;
    ASSERT_EQ(aLinks.first[i], bLinks.first[i]) << i;
    ASSERT_EQ(std::memcmp(aLinks.Of(i), bLinks.Of(i), sizeof(NeighbourLink) * aLinks.linkCount[i]),
              0)
        << i;
  }
}

// Runs check with the grid testing its candidates by the plain code, then, where the processor
// has them, by the wide vector instructions.
template <class Check>
void OnEachPath(Check check) {
  for (bool wide : {false, true}) {
    if (wide && !WideVectorsAvailable()) {
      std::printf("(this processor has no 512-bit vectors: the wide path is not tested)\n");
      continue;
    }
    SCOPED_TRACE(wide ? "wide vectors" : "plain code");
    UseWideVectors(wide);
    check();
  }
  UseWideVectors(true);
}

// Runs both searches side by side for a few steps from the same particles.
template <class V, class Wall>
void CompareSteps(const std::vector<FluidParticle<V>>& start, const FluidParams<V>& params,
                  Wall wall, int steps) {
  OnEachPath([&] {
    std::vector<FluidParticle<V>> grid = start, all = start;
    const int32_t n = static_cast<int32_t>(start.size());
    NeighbourLinks gridLinks(n), allLinks(n);
    for (int s = 0; s < steps; ++s) {
      SCOPED_TRACE(s);
      DensityRelaxation(grid.data(), n, gridLinks, params, true, wall, NoMouse{},
                        NeighbourSearch::Grid);
      DensityRelaxation(all.data(), n, allLinks, params, true, wall, NoMouse{},
                        NeighbourSearch::AllPairs);
      ExpectSame(grid, gridLinks, all, allLinks);
    }
  });
}

TEST(GridNeighbourSearch, SameAsAllPairsOnRandom2DAndDenseClumps) {
  SeedRandom(11);
  const FluidParams2 params = LiquidBoxParams();
  const SoftWallStage<Vec2> wall{0, 597};
  struct Case {
    const char* name;
    int count;
    double spread;  // side of the square the particles are thrown into
  } cases[] = {{"spread over the box", 1024, 597}, {"dense clump", 600, 20}, {"a few", 5, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FluidParticle<Vec2>> ps(c.count);
    for (auto& p : ps) {
      Vec2 v{Uniform(300 - c.spread / 2, 300 + c.spread / 2),
             Uniform(300 - c.spread / 2, 300 + c.spread / 2)};
      MakeFluidParticle(p, v, Vec2{v.x + Uniform(-2, 2), v.y + Uniform(-2, 2)}, 4, 3);
    }
    ps[1].pos = ps[0].pos;  // coincident pair
    ps[1].prev = ps[0].prev;
    CompareSteps(ps, params, wall, 4);
  }
}

TEST(GridNeighbourSearch, SameAsAllPairsOnTheCubeBlockAndA3DClump) {
  SeedRandom(5);
  const FluidParams3 params = FluidCubeWireParams();
  const SoftWallStage<Vec3> wall{0, 250};
  std::vector<FluidParticle<Vec3>> block(1728);
  StartBlock(block.data(), 1728, 0.004, 0.003);
  CompareSteps(block, params, wall, 3);

  std::vector<FluidParticle<Vec3>> clump(500);
  for (auto& p : clump) {
    Vec3 v{Uniform(100, 140), Uniform(100, 140), Uniform(100, 140)};
    MakeFluidParticle(p, v, v, 0.004, 0.003);
  }
  CompareSteps(clump, params, wall, 3);
}

// The grid leaves out cells that hold only indices below the particle scanned, and it cuts its
// cells at half the radius: the same links must come out whatever the order of the indices in
// space (made in order, reversed, shuffled), and on a lattice whose spacing puts pairs at exactly
// h and particles on cell edges.
TEST(GridNeighbourSearch, SameAsAllPairsWhateverTheOrderOfIndicesAndOnALattice) {
  SeedRandom(7);
  const FluidParams3 params = FluidCubeWireParams();
  const SoftWallStage<Vec3> wall{0, 250};
  std::vector<FluidParticle<Vec3>> block(1728);
  StartBlock(block.data(), 1728, 0.004, 0.003);
  std::vector<FluidParticle<Vec3>> reversed(block.rbegin(), block.rend());
  std::vector<FluidParticle<Vec3>> shuffled = block;
  for (int i = 1727; i > 0; --i) std::swap(shuffled[i], shuffled[RandomBelow(i + 1)]);
  for (auto* ps : {&reversed, &shuffled}) CompareSteps(*ps, params, wall, 2);

  // 2-D lattice of spacing h / 2 (16.5), with every other row's indices running backwards.
  const FluidParams2 liquid = LiquidBoxParams();
  std::vector<FluidParticle<Vec2>> lattice;
  for (int row = 0; row < 20; ++row) {
    for (int col = 0; col < 20; ++col) {
      const int c = row % 2 == 0 ? col : 19 - col;
      Vec2 v{100 + c * 16.5, 100 + row * 16.5};
      lattice.emplace_back();
      MakeFluidParticle(lattice.back(), v, v, 4, 3);
    }
  }
  CompareSteps(lattice, liquid, SoftWallStage<Vec2>{0, 597}, 2);
}

// Positions far away or not finite: the grid either serves them identically or hands over to
// the scan over every pair.
TEST(GridNeighbourSearch, FarAndNonFinitePositions) {
  SeedRandom(3);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (Vec2 odd : {Vec2{nan, 10}, Vec2{inf, 10}, Vec2{1e12, 5}, Vec2{-5e5, 3e5}}) {
    SCOPED_TRACE(odd.x);
    std::vector<FluidParticle<Vec2>> a(300);
    for (auto& p : a) {
      Vec2 v{Uniform(0, 200), Uniform(0, 200)};
      MakeFluidParticle(p, v, v, 4, 3);
    }
    a[17].pos = odd;
    OnEachPath([&] {
      std::vector<FluidParticle<Vec2>> grid = a, all = a;
      NeighbourLinks gridLinks(300), allLinks(300);
      NeighbourScan(grid.data(), 300, gridLinks, 33.0, NeighbourSearch::Grid);
      NeighbourScan(all.data(), 300, allLinks, 33.0, NeighbourSearch::AllPairs);
      ExpectSame(grid, gridLinks, all, allLinks);
    });
  }
}

}  // namespace
