// One headless frame of the sand grains (a settled pile, the pointer still) and of the boiling
// bubbles (without its pause, as in test mode), drawing included.
#include <benchmark/benchmark.h>

#include "fluids/boiling_bubbles.h"
#include "fluids/sand_grains.h"
#include "platform/graph.h"
#include "platform/runtime.h"
#include "platform/test_hooks.h"

namespace {

void BM_SandGrainsFrame(benchmark::State& state) {
  testhooks::EnterTestMode();
  static sand_grains::State s;
  sand_grains::Setup(s);
  SeedRandom(1);
  testhooks::InjectMouse(400, 200, 0);
  for (int f = 0; f < 2000; ++f) sand_grains::Frame(s);  // poured and settled
  for (auto _ : state) benchmark::DoNotOptimize(sand_grains::Frame(s));
  CloseGraphWindow();
}
BENCHMARK(BM_SandGrainsFrame)->Unit(benchmark::kMicrosecond);

void BM_BoilingBubblesFrame(benchmark::State& state) {
  testhooks::EnterTestMode();
  static boiling_bubbles::State s;
  boiling_bubbles::Setup(s);
  SeedRandom(1);
  for (int f = 0; f < 200; ++f) boiling_bubbles::Frame(s);  // every bubble on its way
  for (auto _ : state) benchmark::DoNotOptimize(boiling_bubbles::Frame(s));
  CloseGraphWindow();
}
BENCHMARK(BM_BoilingBubblesFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
