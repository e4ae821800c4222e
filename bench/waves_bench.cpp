// The water waves: one headless frame of the wave tank beside its pieces (the physics: poke-free
// wave step, ball moves and separation; the drawing: mesh, spheres, top view), on water that a
// poke has set moving; one frame of each wave sheet program and the sheet's nodes alone.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_support.h"
#include "platform/gl_api.h"
#include "platform/graph.h"
#include "platform/test_hooks.h"
#include "water/wave_sheet.h"
#include "water/wave_sheet_gl.h"
#include "water/wave_sheet_wire.h"
#include "water/wave_tank.h"

namespace {

using benchsupport::Headless;
using benchsupport::LoadGL;

// A wave tank after one poke and 30 frames of spreading ripples.
std::unique_ptr<wave_tank::State> RipplingTank() {
  Headless();
  auto s = std::make_unique<wave_tank::State>();
  wave_tank::Setup(*s);
  testhooks::InjectMouse(60, 70, 1);
  wave_tank::Frame(*s);
  testhooks::InjectMouse(60, 70, 0);
  for (int i = 0; i < 30; ++i) wave_tank::Frame(*s);
  return s;
}

void BM_WaveTankFrame(benchmark::State& st) {
  auto s = RipplingTank();
  for (auto _ : st) wave_tank::Frame(*s);
  CloseGraphWindow();
}
BENCHMARK(BM_WaveTankFrame)->Unit(benchmark::kMicrosecond);

void BM_WaveTankWaveStep(benchmark::State& st) {
  auto s = RipplingTank();
  for (auto _ : st) wave_tank::WaveStep(*s);
  CloseGraphWindow();
}
BENCHMARK(BM_WaveTankWaveStep)->Unit(benchmark::kMicrosecond);

// The balls' physics without their spheres: heights, slopes, moves and the separation.
void BM_WaveTankBallPhysics(benchmark::State& st) {
  auto s = RipplingTank();
  for (auto _ : st) {
    for (wave_tank::FloatBall& b : s->balls) {
      benchmark::DoNotOptimize(wave_tank::BallHeight(*s, b));
      const wave_tank::Slope g = wave_tank::SlopeWindow(*s, b);
      b.x = b.x + 0.5 * g.gx;
      b.y = b.y + 0.5 * g.gy;
    }
    wave_tank::BallSeparation(*s);
  }
  CloseGraphWindow();
}
BENCHMARK(BM_WaveTankBallPhysics)->Unit(benchmark::kMicrosecond);

void BM_WaveTankMesh(benchmark::State& st) {
  auto s = RipplingTank();
  for (auto _ : st) wave_tank::TankMesh(*s);
  CloseGraphWindow();
}
BENCHMARK(BM_WaveTankMesh)->Unit(benchmark::kMicrosecond);

void BM_WaveTankTopView(benchmark::State& st) {
  auto s = RipplingTank();
  for (auto _ : st) wave_tank::TopView(*s);
  CloseGraphWindow();
}
BENCHMARK(BM_WaveTankTopView)->Unit(benchmark::kMicrosecond);

// The sheet's 195 nodes, nine sines and cosines each.
void BM_SheetNodes(benchmark::State& st) {
  SheetNodes nodes;
  double t = 0;
  for (auto _ : st) {
    FillSheetNodes(nodes, t, 100);
    benchmark::DoNotOptimize(nodes);
    t = t + kSheetTimeStep;
  }
}
BENCHMARK(BM_SheetNodes)->Unit(benchmark::kMicrosecond);

void BM_WaveSheetWireFrame(benchmark::State& st) {
  Headless();
  auto s = std::make_unique<wave_sheet_wire::State>();
  wave_sheet_wire::Setup(*s);
  for (auto _ : st) wave_sheet_wire::Frame(*s);
  CloseGraphWindow();
}
BENCHMARK(BM_WaveSheetWireFrame)->Unit(benchmark::kMicrosecond);

// Under Mesa's software renderer; glFinish waits for the frame as a buffer swap would.
void BM_WaveSheetGlFrame(benchmark::State& st) {
  if (!LoadGL()) return st.SkipWithError("no OpenGL");
  Headless();
  auto s = std::make_unique<wave_sheet_gl::State>();
  wave_sheet_gl::Setup(*s);
  for (auto _ : st) {
    wave_sheet_gl::Frame(*s);
    gl::Finish();
  }
  SelectGLTarget(0);
  CloseGraphWindow();
}
BENCHMARK(BM_WaveSheetGlFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
