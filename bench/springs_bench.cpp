// Spring scenes: one headless frame of the elastic pendulum per integrator, and the vector kernels.
#include <benchmark/benchmark.h>

#include "platform/test_hooks.h"
#include "springs/elastic_pendulum.h"
#include "springs/vectors.h"

namespace {

void BM_ElasticPendulumFrame(benchmark::State& state) {
  testhooks::EnterTestMode();
  static elastic_pendulum::State s;
  elastic_pendulum::Setup(s);
  // The State is static and shared by both argument runs, and Setup runs again at the start of
  // each. The integrator is set after Setup so the argument picks it.
  s.integrator = static_cast<int32_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(elastic_pendulum::Frame(s));
}
BENCHMARK(BM_ElasticPendulumFrame)
    ->Arg(elastic_pendulum::kSymplecticEuler)
    ->Arg(elastic_pendulum::kRungeKutta4);

void BM_PendulumSubSteps(benchmark::State& state) {
  // The pivot is at rest, and the bob starts 260 below it (499.5 - 239.5) moving sideways at 50.
  // Each step covers 1/240.
  const PointState pivot{{319.5, 239.5}, {0, 0}};
  PointState bob{{319.5, 499.5}, {50, 0}};
  // The integrator is decided once, before timing. Any argument other than kRungeKutta4 runs
  // symplectic Euler.
  const bool rk = state.range(0) == elastic_pendulum::kRungeKutta4;
  for (auto _ : state) {
    for (int i = 0; i < elastic_pendulum::kSubSteps; ++i) {
      if (rk)
        elastic_pendulum::RungeKutta4Step(bob, pivot, 1.0 / 240);
      else
        elastic_pendulum::SymplecticEulerStep(bob, pivot, 1.0 / 240);
    }
    // The bob is never reset, so each iteration continues the swing from where the last one ended.
    benchmark::DoNotOptimize(bob);
  }
}
BENCHMARK(BM_PendulumSubSteps)
    ->Arg(elastic_pendulum::kSymplecticEuler)
    ->Arg(elastic_pendulum::kRungeKutta4);

void BM_VectorAngle(benchmark::State& state) {
  double y = -1.25, x = -0.75;
  for (auto _ : state) {
    // Passing x and y through DoNotOptimize each iteration stops the compiler from treating them
    // as constants and folding VectorAngle away.
    benchmark::DoNotOptimize(y);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(VectorAngle(y, x));
  }
}
BENCHMARK(BM_VectorAngle);

void BM_SpringBandCorners(benchmark::State& state) {
  Vec2 a{319.5, 239.5}, b{401.25, 470.75};
  for (auto _ : state) {
    // Only a is hidden this way; b and the width 64 stay constant.
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(SpringBandCorners(a, b, 64));
  }
}
BENCHMARK(BM_SpringBandCorners);

}  // namespace
