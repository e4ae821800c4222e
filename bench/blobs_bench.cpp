// The blob fields: one headless frame of each of the four programs, and the voxel pass alone (the
// field sampled at all 64,000 voxels without drawing).
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "blobs/blob_plane_color.h"
#include "blobs/blob_plane_gray.h"
#include "blobs/blob_volume_gl.h"
#include "blobs/blob_volume_wire.h"
#include "platform/gl_api.h"
#include "platform/graph.h"

namespace {

using benchsupport::Headless;
using benchsupport::LoadGL;
using benchsupport::RunFrames;
using benchsupport::RunSphereFramesFrom;

// Each raster frame by every path the machine can run, side by side: path 0 is the plain form
// (ColorFromRGB and PlotPixel a sample), 1 a row of page values at a time, 2 the coloured rows
// eight samples at a time with 512-bit vectors.
void BM_BlobPlaneGrayFrame(benchmark::State& st) {
  const auto path = static_cast<RasterPath>(st.range(0));
  RunFrames<blob_plane_gray::State>(
      st,
      [path](blob_plane_gray::State& s) {
        blob_plane_gray::Setup(s);
        s.path = path;
      },
      blob_plane_gray::Frame);
}
BENCHMARK(BM_BlobPlaneGrayFrame)->ArgName("path")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BlobPlaneColorFrame(benchmark::State& st) {
  const auto path = static_cast<RasterPath>(st.range(0));
  Headless();
  OpenGraphWindow(9, 6, "BENCH");
  const bool usable = blob_plane_color::RasterPathUsable(path);
  CloseGraphWindow();
  if (!usable) return st.SkipWithError("path not available on this machine");
  RunFrames<blob_plane_color::State>(
      st,
      [path](blob_plane_color::State& s) {
        blob_plane_color::Setup(s);
        s.path = path;
      },
      blob_plane_color::Frame);
}
BENCHMARK(BM_BlobPlaneColorFrame)
    ->ArgName("path")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);

void BM_BlobVolumeWireFrame(benchmark::State& st) {
  RunFrames<blob_volume_wire::State>(st, blob_volume_wire::Setup, blob_volume_wire::Frame);
}
BENCHMARK(BM_BlobVolumeWireFrame)->Unit(benchmark::kMicrosecond);

// One frame at frame counter 0, whose band is about the fullest (2,194 spheres), from the start
// view, drawn each of the three ways (bench_support.h: 0 plain, 1 list, 2 the program).
void BM_BlobVolumeGlFrame(benchmark::State& st) {
  if (!LoadGL()) return st.SkipWithError("no OpenGL");
  Headless();
  auto start = std::make_unique<blob_volume_gl::State>();
  blob_volume_gl::Setup(*start);
  RunSphereFramesFrom(st, *start, blob_volume_gl::Frame);
}
BENCHMARK(BM_BlobVolumeGlFrame)->ArgName("way")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_BlobVoxelPass(benchmark::State& st) {
  BlobVolumeField field;
  for (auto _ : st) {
    const int drawn = VoxelPass(field, [](int, int, int, const RatioColorState&) {});
    benchmark::DoNotOptimize(drawn);
    field.n = NextFrameCount(field.n);
  }
}
BENCHMARK(BM_BlobVoxelPass)->Unit(benchmark::kMicrosecond);

}  // namespace
