// Soft bodies: one headless frame (physics, the collision pass over every ordered pair of the 12
// bodies, drawing) and the collision pass alone, both on the scene after it has settled.
#include <benchmark/benchmark.h>

#include "platform/test_hooks.h"
#include "springs/soft_bodies.h"

namespace {

soft_bodies::State& SettledScene() {
  testhooks::EnterTestMode();
  static soft_bodies::State s;
  soft_bodies::Setup(s);
  for (int i = 0; i < 600; ++i) soft_bodies::Frame(s);  // the boxes land, the round bodies on them
  return s;
}

void BM_SoftBodiesFrame(benchmark::State& state) {
  soft_bodies::State& s = SettledScene();
  for (auto _ : state) benchmark::DoNotOptimize(soft_bodies::Frame(s));
}
BENCHMARK(BM_SoftBodiesFrame);

void BM_SoftBodiesCollisionPass(benchmark::State& state) {
  soft_bodies::State& s = SettledScene();
  for (auto _ : state) {
    soft_bodies::CollisionPass(s);
    benchmark::DoNotOptimize(s.points[0].x);
  }
}
BENCHMARK(BM_SoftBodiesCollisionPass);

}  // namespace
