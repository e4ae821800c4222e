// blob_plane_gray: four centres moving on their paths over a 400 x 400 raster, drawn as the grey
// level of the product of the squared distances to them: white blobs that merge and part. Any key
// ends the program.
#pragma once

#include <cstdint>

#include "blobs/blob_field.h"
#include "platform/graph.h"

namespace blob_plane_gray {

constexpr int kRasterLeft = 200;  // the raster's top-left sample is window pixel (200, 100)
constexpr int kRasterTop = 100;

struct State {
  BlobCenters centers;  // slots 0 to 3, all at (0, 0) for the first frame
  int16_t n = 0;        // frame counter
  OffsetSquares2 table;
  int16_t page = 0;
  Color grey[256];  // ColorFromRGB(g, g, g) for every level, taken once the window is open
  RasterPath path = RasterPath::Rows;  // PerSample or Rows: the same pixels
};

void Setup(State& s);
// One frame: flip, draw the raster from the current centres, move the centres for the next frame.
// False once a key is waiting at its end.
bool Frame(State& s);
void DrawRaster(State& s);

}  // namespace blob_plane_gray

void BlobPlaneGray();
