// The random soft worlds: one whole headless frame (physics and drawing, the pause skipped by the
// test mode) of the busiest scene among the first 50 seeds of each program.
#include <benchmark/benchmark.h>

#include "nodelinks/ring_world.h"
#include "nodelinks/soft_wheel_ramp.h"
#include "platform/runtime.h"
#include "platform/test_hooks.h"

namespace {

namespace swr = soft_wheel_ramp;
namespace rw = ring_world;

// The wheel with the most work a frame: ball pairs and ball-spring pairs.
swr::SceneDraws BusiestWheel(swr::State& s) {
  swr::SceneDraws best{};
  long most = -1;
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    SeedRandom(seed);
    const swr::SceneDraws d = swr::DrawScene();
    swr::BuildScene(s, d);
    const long work = long{s.ball_count} * (s.ball_count + s.spring_count);
    if (work > most) {
      most = work;
      best = d;
    }
  }
  return best;
}

void BM_SoftWheelRampFrame(benchmark::State& state) {
  testhooks::EnterTestMode();
  testhooks::InjectMouse(700, 20, 0);
  static swr::State s;
  swr::Setup(s);
  swr::BuildScene(s, BusiestWheel(s));
  state.counters["balls"] = s.ball_count;
  state.counters["springs"] = s.spring_count;
  for (auto _ : state) swr::Frame(s);
}
BENCHMARK(BM_SoftWheelRampFrame);

// The ring with the most points and links; the ring then falls and settles while it is timed.
void BM_RingWorldFrame(benchmark::State& state) {
  testhooks::EnterTestMode();
  testhooks::InjectMouse(700, 20, 0);
  static rw::State s;
  rw::Setup(s);
  uint32_t busiest = 1;
  long most = -1;
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    SeedRandom(seed);
    rw::NewRing(s);
    const long work = long{s.point_count} * rw::kWallCount + s.link_count;
    if (work > most) {
      most = work;
      busiest = seed;
    }
  }
  SeedRandom(busiest);
  rw::NewRing(s);
  state.counters["points"] = s.point_count;
  state.counters["links"] = s.link_count;
  for (auto _ : state) rw::Frame(s);
}
BENCHMARK(BM_RingWorldFrame);

}  // namespace
