// One step of the particle fluid: 2-D at 256 and 1024 particles, 3-D at the cube's 1728, each with
// the grid neighbour search and with the scan over every pair.
#include <benchmark/benchmark.h>

#include <vector>

#include "fluids/density_relaxation.h"
#include "fluids/start_block.h"
#include "platform/runtime.h"

namespace {

// The cube's start block after a few steps, so the particles move and have their neighbours.
const std::vector<FluidParticle<Vec3>>& CubeState() {
  static const std::vector<FluidParticle<Vec3>> state = [] {
    std::vector<FluidParticle<Vec3>> ps(1728);
    NeighbourLinks links(1728);
    const FluidParams3 params = FluidCubeWireParams();
    StartBlock(ps.data(), 1728, params.viscLinear, params.viscQuadratic);
    for (int s = 0; s < 5; ++s) {
      DensityRelaxation(ps.data(), 1728, links, params, true, SoftWallStage<Vec3>{0, 250},
                        NoMouse{});
    }
    return ps;
  }();
  return state;
}

// The liquid box's start block, then count - 256 more particles dropped in rows above it.
std::vector<FluidParticle<Vec2>> LiquidState(int count) {
  std::vector<FluidParticle<Vec2>> ps(count);
  NeighbourLinks links(count);
  const FluidParams2 params = LiquidBoxParams();
  StartBlock(ps.data(), count, Vec2{0, 597.0 / 2 - 120}, params.h / 4, 597, 0, 4, 3);
  for (int s = 0; s < 5; ++s) {
    DensityRelaxation(ps.data(), count, links, params, true, SoftWallStage<Vec2>{0, 597},
                      NoMouse{});
  }
  return ps;
}

template <class V, class Wall>
void RunSteps(benchmark::State& state, const std::vector<FluidParticle<V>>& start,
              const FluidParams<V>& params, Wall wall, NeighbourSearch search) {
  std::vector<FluidParticle<V>> ps = start;
  const int32_t n = static_cast<int32_t>(ps.size());
  NeighbourLinks links(n);  // the step writes every link it reads: nothing to restore
  for (auto _ : state) {
    state.PauseTiming();
    ps = start;  // every step from the same particles
    state.ResumeTiming();
    DensityRelaxation(ps.data(), n, links, params, true, wall, NoMouse{}, search);
    benchmark::DoNotOptimize(ps.data());
    benchmark::DoNotOptimize(links.links.data());
  }
}

void BM_FluidStep3D(benchmark::State& state) {
  RunSteps(state, CubeState(), FluidCubeWireParams(), SoftWallStage<Vec3>{0, 250},
           static_cast<NeighbourSearch>(state.range(0)));
}
BENCHMARK(BM_FluidStep3D)
    ->ArgName("grid")
    ->Arg(static_cast<int>(NeighbourSearch::Grid))
    ->Arg(static_cast<int>(NeighbourSearch::AllPairs))
    ->Unit(benchmark::kMicrosecond);

void BM_FluidStep2D(benchmark::State& state) {
  static const std::vector<FluidParticle<Vec2>> s256 = LiquidState(256), s1024 = LiquidState(1024);
  RunSteps(state, state.range(0) == 256 ? s256 : s1024, LiquidBoxParams(),
           SoftWallStage<Vec2>{0, 597}, static_cast<NeighbourSearch>(state.range(1)));
}
BENCHMARK(BM_FluidStep2D)
    ->ArgNames({"particles", "grid"})
    ->Args({256, static_cast<int>(NeighbourSearch::Grid)})
    ->Args({256, static_cast<int>(NeighbourSearch::AllPairs)})
    ->Args({1024, static_cast<int>(NeighbourSearch::Grid)})
    ->Args({1024, static_cast<int>(NeighbourSearch::AllPairs)})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
