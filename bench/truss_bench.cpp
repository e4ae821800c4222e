// Truss builder: one headless frame of the start bridge running (strain and drawing of 76 links,
// the step, ten relaxation passes, loads and walls), and the ten relaxation passes alone.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/test_hooks.h"
#include "springs/truss_builder.h"

namespace {

// The bridge falls for a few hundred frames and then lies on the floor; the run starts it again
// from the top every 256 frames so that the frames measured are those of a moving bridge.
void BM_TrussBuilderFrame(benchmark::State& state) {
  testhooks::EnterTestMode();
  auto start = std::make_unique<truss_builder::State>();
  truss_builder::Setup(*start);
  start->running = 1;
  auto s = std::make_unique<truss_builder::State>(*start);
  testhooks::InjectMouse(400, 100, 0);
  int frames = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(truss_builder::Frame(*s));
    if (++frames % 256 == 0) {
      state.PauseTiming();
      *s = *start;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_TrussBuilderFrame);

void BM_TrussRelaxation(benchmark::State& state) {
  auto t = std::make_unique<truss::Truss>();
  truss::BuildStartBridge(*t, 799, 599);
  for (auto _ : state) {
    for (int i = 0; i < truss_builder::kRelaxationPasses; ++i)
      truss_builder::ConstraintRelaxation(*t);
    benchmark::DoNotOptimize(t->nodes[0]);
  }
}
BENCHMARK(BM_TrussRelaxation);

}  // namespace
