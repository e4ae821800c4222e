// Run-time services on paths that run every frame: masking the traps around a library call, random
// draws and the fixed-point labels.
#include <benchmark/benchmark.h>

#include "platform/fp_env.h"
#include "platform/runtime.h"

namespace {

void BM_FloatTrapsMaskedScope(benchmark::State& state) {
  for (auto _ : state) {
    FloatTrapsMasked masked;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FloatTrapsMaskedScope);

void BM_RandomBelow(benchmark::State& state) {
  SeedRandom(1);
  for (auto _ : state) benchmark::DoNotOptimize(RandomBelow(1000));
}
BENCHMARK(BM_RandomBelow);

void BM_RealToFixedLabel(benchmark::State& state) {
  double v = -2.35;
  for (auto _ : state) {
    benchmark::DoNotOptimize(RealToFixed(v, 3, 2));
    v += 0.01;
  }
}
BENCHMARK(BM_RealToFixedLabel);

void BM_RealToScientific(benchmark::State& state) {
  double v = 1.0 / 3.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(RealToScientific(v));
    v *= 1.0001;
  }
}
BENCHMARK(BM_RealToScientific);

}  // namespace
