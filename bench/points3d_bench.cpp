// The 3-D point bodies: one headless frame of each box program with the hollow cube (152 points,
// 648 links) and of the burst cloud (3501 projected points), beside the box step alone.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_support.h"
#include "platform/graph.h"
#include "platform/runtime.h"
#include "points3d/box_bodies_2d.h"
#include "points3d/box_bodies_3d.h"
#include "points3d/burst_cloud.h"

namespace {

using benchsupport::Headless;

// Builds presets up to the hollow cube (preset 4), then lets it fall for 20 frames.
template <class State, class Setup, class Frame>
void RunCubeFrames(benchmark::State& st, Setup setup, Frame frame) {
  Headless();
  auto s = std::make_unique<State>();
  setup(*s);
  SeedRandom(1);
  while (s->body.preset != 4) BoxPreset(s->body);
  for (int i = 0; i < 20; ++i) frame(*s);
  for (auto _ : st) frame(*s);
  CloseGraphWindow();
}

void BM_BoxBodies3dFrame(benchmark::State& st) {
  RunCubeFrames<box_bodies_3d::State>(st, box_bodies_3d::Setup, box_bodies_3d::Frame);
}
BENCHMARK(BM_BoxBodies3dFrame)->Unit(benchmark::kMicrosecond);

void BM_BoxBodies2dFrame(benchmark::State& st) {
  RunCubeFrames<box_bodies_2d::State>(st, box_bodies_2d::Setup, box_bodies_2d::Frame);
}
BENCHMARK(BM_BoxBodies2dFrame)->Unit(benchmark::kMicrosecond);

void BM_BoxStepCube(benchmark::State& st) {
  auto body = std::make_unique<BoxBody>();
  ClearBoxBody(*body);
  while (body->preset != 4) BoxPreset(*body);
  for (auto _ : st) BoxStep(*body);
}
BENCHMARK(BM_BoxStepCube)->Unit(benchmark::kMicrosecond);

void BM_BurstCloudFrame(benchmark::State& st) {
  Headless();
  auto s = std::make_unique<burst_cloud::State>();
  burst_cloud::Setup(*s);
  for (auto _ : st) burst_cloud::Frame(*s);
  CloseGraphWindow();
}
BENCHMARK(BM_BurstCloudFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
