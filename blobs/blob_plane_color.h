// blob_plane_color: three centres moving on their paths over a 400 x 400 raster in direct colour,
// each sample coloured by the ratios of its squared distances to them: magenta, yellow and cyan
// around centres 1, 2 and 3, dark where all three are far. Any key ends the program.
#pragma once

#include <cstdint>

#include "blobs/blob_field.h"

namespace blob_plane_color {

constexpr int kRasterLeft = 200;  // the raster's top-left sample is window pixel (200, 100)
constexpr int kRasterTop = 100;

struct State {
  BlobCenters centers;  // slots 1 to 3
  int16_t n = 0;        // frame counter
  OffsetSquares2 table;
  RatioColorState colour;  // carried from sample to sample, row to row and frame to frame
  int16_t page = 0;
  RasterPath path = RasterPath::PerSample;  // the fastest this machine and window allow, at set-up
};

void Setup(State& s);
// One frame: flip, draw the raster from the current centres, move the centres for the next frame.
// False once a key is waiting at its end.
bool Frame(State& s);
void DrawRaster(State& s);

// Whether path can draw here: the row paths pack direct colours themselves, so they need the
// window's direct-colour mode, and WideRows needs 512-bit vectors.
bool RasterPathUsable(RasterPath path);

}  // namespace blob_plane_color

void BlobPlaneColor();
