// The still-water programs: one headless frame of the dots program and its ten passes alone, one
// lattice pass of the picture's 42 x 32 lattice, and one frame of the picture program under OpenGL.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "bench/bench_support.h"
#include "platform/gl_api.h"
#include "platform/graph.h"
#include "platform/test_hooks.h"
#include "water/still_water_dots.h"
#include "water/still_water_lattice.h"
#include "water/still_water_picture.h"

namespace {

using benchsupport::Headless;
using benchsupport::LoadGL;

void BM_StillWaterDotsFrame(benchmark::State& st) {
  Headless();
  auto s = std::make_unique<still_water_dots::State>();
  still_water_dots::Setup(*s);
  testhooks::InjectMouse(400, 300, 1);  // the water pushed: every node moving
  for (int i = 0; i < 5; ++i) still_water_dots::Frame(*s);
  testhooks::InjectMouse(400, 300, 0);
  for (auto _ : st) still_water_dots::Frame(*s);
  CloseGraphWindow();
}
BENCHMARK(BM_StillWaterDotsFrame);

void BM_StillWaterDotsPasses(benchmark::State& st) {
  auto l = std::make_unique<still_water::Lattice>();
  still_water::StartLattice(*l, 15, 15, 30, 468, 468);
  l->x[7][7] += 5;
  for (auto _ : st) {
    for (int k = 0; k < 10; ++k) still_water::LatticePass(*l);
    benchmark::DoNotOptimize(l->x[7][7]);
  }
}
BENCHMARK(BM_StillWaterDotsPasses);

void BM_StillWaterPictureLatticePass(benchmark::State& st) {
  auto l = std::make_unique<still_water::Lattice>();
  still_water::StartLattice(*l, 42, 32, 15, 640, 480);
  l->x[15][20] += 5;
  for (auto _ : st) {
    still_water::LatticePass(*l);
    benchmark::DoNotOptimize(l->x[15][20]);
  }
}
BENCHMARK(BM_StillWaterPictureLatticePass);

// Runs where the program finds its picture: the build folder holds a copy of ours.
void BM_StillWaterPictureFrame(benchmark::State& st) {
  if (!LoadGL()) return st.SkipWithError("no OpenGL");
  if (!std::filesystem::exists("squid.bmp")) return st.SkipWithError("no squid.bmp here");
  Headless();
  auto s = std::make_unique<still_water_picture::State>();
  still_water_picture::Setup(*s);
  for (auto _ : st) {
    still_water_picture::Frame(*s);
    gl::Finish();
  }
  still_water_picture::Finish(*s);
}
BENCHMARK(BM_StillWaterPictureFrame)->Unit(benchmark::kMillisecond);

}  // namespace
