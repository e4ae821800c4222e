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

using benchsupport::LoadGL;
using benchsupport::RunFrames;

void BM_BlobPlaneGrayFrame(benchmark::State& st) {
  RunFrames<blob_plane_gray::State>(st, blob_plane_gray::Setup, blob_plane_gray::Frame);
}
BENCHMARK(BM_BlobPlaneGrayFrame)->Unit(benchmark::kMicrosecond);

void BM_BlobPlaneColorFrame(benchmark::State& st) {
  RunFrames<blob_plane_color::State>(st, blob_plane_color::Setup, blob_plane_color::Frame);
}
BENCHMARK(BM_BlobPlaneColorFrame)->Unit(benchmark::kMicrosecond);

void BM_BlobVolumeWireFrame(benchmark::State& st) {
  RunFrames<blob_volume_wire::State>(st, blob_volume_wire::Setup, blob_volume_wire::Frame);
}
BENCHMARK(BM_BlobVolumeWireFrame)->Unit(benchmark::kMicrosecond);

// list 1: the program as it runs, each sphere through the display list compiled at start;
// list 0: gluSphere sent through immediate mode for every band voxel.
void BM_BlobVolumeGlFrame(benchmark::State& st) {
  if (!LoadGL()) return st.SkipWithError("no OpenGL");
  const bool list = st.range(0) != 0;
  RunFrames<blob_volume_gl::State>(
      st,
      [list](blob_volume_gl::State& s) {
        blob_volume_gl::Setup(s);
        if (!list) DeleteSphereList(s.sphere);
      },
      [](blob_volume_gl::State& s) {
        blob_volume_gl::Frame(s);
        gl::Finish();  // the frame's rendering done, as a buffer swap would wait for it
      });
}
BENCHMARK(BM_BlobVolumeGlFrame)->ArgName("list")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
