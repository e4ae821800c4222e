#include "blobs/blob_plane_gray.h"

#include "platform/graph.h"
#include "platform/runtime.h"

namespace blob_plane_gray {

void Setup(State& s) {
  OpenGraphWindow(3, 6, "GAVISTRO");
  s.page = 0;
  s.n = 0;
  s.centers = {};
  // The palette never changes, so the nearest entry of each grey is the same for every sample.
  for (int g = 0; g < 256; ++g) s.grey[g] = ColorFromRGB(g, g, g);
  s.path = RasterPath::Rows;
}

void DrawRaster(State& s) {
  FillOffsetSquares(s.centers, 0, kRasterCenters - 1, s.table);
  if (s.path == RasterPath::PerSample) {
    for (int y = 0; y < kRasterSize; ++y) {
      for (int x = 0; x < kRasterSize; ++x) {
        PlotPixel(kRasterLeft + x, kRasterTop + y,
                  s.grey[GrayLevel(DistanceProduct(s.table, x, y))]);
      }
    }
    return;
  }
  Color row[kRasterSize];
  for (int y = 0; y < kRasterSize; ++y) {
    for (int x = 0; x < kRasterSize; ++x)
      row[x] = s.grey[GrayLevel(DistanceProduct(s.table, x, y))];
    PlotRow(kRasterLeft, kRasterTop + y, row, kRasterSize);
  }
}

bool Frame(State& s) {
  SelectDrawPage(s.page);
  s.page = static_cast<int16_t>(1 - s.page);
  ShowPage(s.page);
  ClearWindow();
  DrawRaster(s);
  // The paths for the next frame, from the counter before it grows.
  const double tau = BlobTime(BlobPaths::PlaneGray, s.n);
  s.n = NextFrameCount(s.n);
  CenterPath(BlobPaths::PlaneGray, tau, s.centers);
  return !KeyWaiting();
}

}  // namespace blob_plane_gray

void BlobPlaneGray() {
  static blob_plane_gray::State s;
  blob_plane_gray::Setup(s);
  while (blob_plane_gray::Frame(s)) {
  }
  CloseGraphWindow();
  EndProgram();
}
