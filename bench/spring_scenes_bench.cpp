// Spring scenes: one headless frame each of the elastic chain, the hanging cord (its pause returns
// at once in test mode) and the spring squares in both solver modes, and their physics alone.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/test_hooks.h"
#include "springs/elastic_chain.h"
#include "springs/hanging_cord.h"
#include "springs/spring_squares.h"

namespace {

void BM_ElasticChainFrame(benchmark::State& state) {
  testhooks::EnterTestMode();
  auto s = std::make_unique<elastic_chain::State>();
  elastic_chain::Setup(*s);
  for (auto _ : state) benchmark::DoNotOptimize(elastic_chain::Frame(*s));
}
BENCHMARK(BM_ElasticChainFrame);

void BM_ElasticChainSubSteps(benchmark::State& state) {
  testhooks::EnterTestMode();
  auto s = std::make_unique<elastic_chain::State>();
  elastic_chain::Setup(*s);
  for (auto _ : state) {
    // Each iteration makes kSubSteps calls with a fixed step of 0.000125, and no drawing happens.
    // The state is never reset, so the chain keeps moving from one iteration to the next. Reading
    // points[3] afterwards keeps the sub-steps from being dropped.
    for (int i = 0; i < elastic_chain::kSubSteps; ++i) elastic_chain::SubStep(*s, 0.000125);
    benchmark::DoNotOptimize(s->points[3]);
  }
}
BENCHMARK(BM_ElasticChainSubSteps);

void BM_HangingCordFrame(benchmark::State& state) {
  testhooks::EnterTestMode();
  auto s = std::make_unique<hanging_cord::State>();
  hanging_cord::Setup(*s);
  for (auto _ : state) benchmark::DoNotOptimize(hanging_cord::Frame(*s));
}
BENCHMARK(BM_HangingCordFrame);

void BM_HangingCordStep(benchmark::State& state) {
  testhooks::EnterTestMode();
  auto s = std::make_unique<hanging_cord::State>();
  hanging_cord::Setup(*s);
  for (auto _ : state) {
    // The cord is stepped once per iteration, and each step carries on from the last. cordNow[50]
    // is observed afterwards so the step cannot be removed as unused.
    hanging_cord::StepCord(*s);
    benchmark::DoNotOptimize(s->cordNow[50]);
  }
}
BENCHMARK(BM_HangingCordStep);

// Arg: the solver mode (1 relaxation, 101 passes; 0 force, one pass).
void BM_SpringSquaresFrame(benchmark::State& state) {
  testhooks::EnterTestMode();
  auto s = std::make_unique<spring_squares::State>();
  spring_squares::Setup(*s);
  // The mode is written after Setup, so the timed frames use the benchmark argument whatever value
  // Setup left there.
  s->solverMode = static_cast<int32_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(spring_squares::Frame(*s));
}
BENCHMARK(BM_SpringSquaresFrame)
    ->Arg(spring_squares::kRelaxationMode)
    ->Arg(spring_squares::kForceMode);

void BM_SpringSquaresRelaxationPasses(benchmark::State& state) {
  testhooks::EnterTestMode();
  auto s = std::make_unique<spring_squares::State>();
  spring_squares::Setup(*s);
  for (auto _ : state) {
    // The 101 passes match the relaxation mode's pass count given above. The points are never
    // restored, so later iterations relax points that earlier passes have already moved, not the
    // start state.
    for (int k = 0; k < 101; ++k) spring_squares::SolverPass(*s, spring_squares::kRelaxationMode);
    benchmark::DoNotOptimize(s->points[0]);
  }
}
BENCHMARK(BM_SpringSquaresRelaxationPasses);

}  // namespace
