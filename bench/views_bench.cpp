// The 3-D views and the fluid cube: one frame of each fluid cube program headless (step plus
// drawing) beside the step alone, and Line3D over a million streak-sized segments.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "fluids/fluid_cube_gl.h"
#include "fluids/fluid_cube_wire.h"
#include "platform/gl_api.h"
#include "platform/graph.h"
#include "points3d/fly_camera.h"

namespace {

using benchsupport::Headless;
using benchsupport::LoadGL;
using benchsupport::RunFrames;
using benchsupport::RunSphereFramesFrom;

// One frame from a settled liquid (300 frames from the start block, the start view), drawn each
// of the three ways (bench_support.h: 0 plain, 1 list, 2 the program), the step included.
void BM_FluidCubeGlFrame(benchmark::State& st) {
  if (!LoadGL()) return st.SkipWithError("no OpenGL");
  Headless();
  auto start = std::make_unique<fluid_cube_gl::State>();
  fluid_cube_gl::Setup(*start);
  for (int i = 0; i < 300; ++i) fluid_cube_gl::Frame(*start);
  RunSphereFramesFrom(st, *start, fluid_cube_gl::Frame);
}
BENCHMARK(BM_FluidCubeGlFrame)->ArgName("way")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_FluidCubeGlStepOnly(benchmark::State& st) {
  if (!LoadGL()) return st.SkipWithError("no OpenGL");
  RunFrames<fluid_cube_gl::State>(st, fluid_cube_gl::Setup, fluid_cube_gl::StepFluid);
}
BENCHMARK(BM_FluidCubeGlStepOnly)->Unit(benchmark::kMillisecond);

void BM_FluidCubeWireFrame(benchmark::State& st) {
  RunFrames<fluid_cube_wire::State>(st, fluid_cube_wire::Setup,
                                    [](fluid_cube_wire::State& s) { fluid_cube_wire::Frame(s); });
}
BENCHMARK(BM_FluidCubeWireFrame)->Unit(benchmark::kMillisecond);

void BM_FluidCubeWireStepOnly(benchmark::State& st) {
  RunFrames<fluid_cube_wire::State>(st, fluid_cube_wire::Setup, fluid_cube_wire::StepFluid);
}
BENCHMARK(BM_FluidCubeWireStepOnly)->Unit(benchmark::kMillisecond);

// A million segments of about streak size spread over the view of the fluid cube's camera, drawn
// 3 pixels thick; the per-segment figure is the time over items.
constexpr int kSegments = 1000000;

void SegmentEnds(int i, Vec3& a, Vec3& b) {
  const double x = (i * 37) % 250, y = (i * 101) % 250, z = (i * 53) % 250;
  a = {x, y, z};
  b = {x + 1.5, y + 2.0, z - 1.0};
}

void BM_Line3DMillionSegments(benchmark::State& st) {
  Headless();
  OpenGraphWindow(3, 6, "BENCH");
  FlyCamera cam;
  StartFlyCamera(cam, fluid_cube_wire::kCamera);
  SetPenStyle(0, 0, st.range(0));
  for (auto _ : st) {
    for (int i = 0; i < kSegments; ++i) {
      Vec3 a, b;
      SegmentEnds(i, a, b);
      Line3D(cam, a, b);
    }
  }
  st.SetItemsProcessed(st.iterations() * kSegments);
  CloseGraphWindow();
}
BENCHMARK(BM_Line3DMillionSegments)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// The camera's part alone: projection and near-plane cut without the raster.
void BM_ProjectMillionSegments(benchmark::State& st) {
  FlyCamera cam;
  StartFlyCamera(cam, fluid_cube_wire::kCamera);
  for (auto _ : st) {
    for (int i = 0; i < kSegments; ++i) {
      Vec3 a, b;
      SegmentEnds(i, a, b);
      PixelSegment s;
      benchmark::DoNotOptimize(ProjectSegment(cam, a, b, 799, 599, s));
      benchmark::DoNotOptimize(s);
    }
  }
  st.SetItemsProcessed(st.iterations() * kSegments);
}
BENCHMARK(BM_ProjectMillionSegments)->Unit(benchmark::kMillisecond);

}  // namespace
