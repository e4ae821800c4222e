/*
 * Runs the coloured blob raster. Setup opens the window, places the three centres for the first
 * frame and fixes the raster path once. Each Frame flips pages and draws the raster from the
 * current centres, then advances the counter and moves the centres for the next frame. The colour
 * state carries over from sample to sample and from frame to frame.
 */
#include "blobs/blob_plane_color.h"

#include "blobs/ratio_color_row.h"
#include "platform/graph.h"
#include "platform/runtime.h"

namespace blob_plane_color {

bool RasterPathUsable(RasterPath path) {
  if (path == RasterPath::PerSample) return true;
  // The window packs colours as PackDirectColour does only in the direct-colour mode.
  if (ColorFromRGB(1, 2, 3) != PackDirectColour(1, 2, 3)) return false;
  // Once the direct-colour check passes, Rows always draws; WideRows also needs
  // WideRatioRowsAvailable.
  return path == RasterPath::Rows || WideRatioRowsAvailable();
}

void Setup(State& s) {
  OpenGraphWindow(9, 6, "PELUNTRA");
  s.page = 0;
  s.n = 0;
  s.centers = {};
  // The first frame is drawn from these fixed positions, because CenterPath first runs only after
  // that frame's raster.
  s.centers[1] = {390, 10, 0};
  s.centers[2] = {200, 200, 0};
  s.centers[3] = {390, 390, 0};
  s.colour = {};
  // The preference runs wide rows, then rows, then per sample; it is chosen only here and is not
  // revisited.
  s.path = RasterPathUsable(RasterPath::WideRows) ? RasterPath::WideRows
           : RasterPathUsable(RasterPath::Rows)   ? RasterPath::Rows
                                                  : RasterPath::PerSample;
}

namespace {

void DrawRasterPerSample(State& s) {
  // The carried components in a local copy, so they stay in registers across the plotting calls.
  RatioColorState colour = s.colour;
  for (int y = 0; y < kRasterSize; ++y) {
    for (int x = 0; x < kRasterSize; ++x) {
      const double d1 = SquaredDistance(s.table, 1, x, y);
      const double d2 = SquaredDistance(s.table, 2, x, y);
      const double d3 = SquaredDistance(s.table, 3, x, y);
      RatioColor(colour, d1, d2, d3, kPlaneColorGain);
      const Color c = ColorFromRGB(RoundComponent(colour.red), RoundComponent(colour.green),
                                   RoundComponent(colour.blue));
      PlotPixel(kRasterLeft + x, kRasterTop + y, c);
    }
  }
  // The components are written back so that the next frame starts from the last sample's values,
  // since a zero product keeps the previous value.
  s.colour = colour;
}

}  // namespace

void DrawRaster(State& s) {
  // Only slots 1 to 3 are refilled, because RatioColor reads just d1, d2 and d3.
  FillOffsetSquares(s.centers, 1, 3, s.table);
  if (s.path == RasterPath::PerSample) return DrawRasterPerSample(s);
  Color row[kRasterSize];
  for (int y = 0; y < kRasterSize; ++y) {
    if (s.path == RasterPath::WideRows) {
      RatioColorRowWide(s.table, y, kPlaneColorGain, s.colour, row);
    } else {
      RatioColorRow(s.table, y, kPlaneColorGain, s.colour, row);
    }
    PlotRow(kRasterLeft, kRasterTop + y, row, kRasterSize);
  }
}

bool Frame(State& s) {
  SelectDrawPage(s.page);
  // Drawing goes to page p while page 1 - p, drawn in the last frame, is shown.
  s.page = static_cast<int16_t>(1 - s.page);
  ShowPage(s.page);
  ClearWindow();
  DrawRaster(s);
  // The paths for the next frame, from the counter before it grows.
  const double tau = BlobTime(BlobPaths::PlaneColor, s.n);
  s.n = NextFrameCount(s.n);
  CenterPath(BlobPaths::PlaneColor, tau, s.centers);
  // Keys are checked only after the frame is complete, so the last frame is always drawn in full.
  return !KeyWaiting();
}

}  // namespace blob_plane_color

void BlobPlaneColor() {
  static blob_plane_color::State s;
  blob_plane_color::Setup(s);
  while (blob_plane_color::Frame(s)) {
  }
  CloseGraphWindow();
  EndProgram();
}
