// One row of the coloured raster at a time: RatioColor for every sample of the row, in order,
// each result rounded and packed as a direct colour into a row of page values. Two forms that give
// the same colours and leave the same carried components: the plain one, sample by sample, and
// the wide one, eight samples at a time with 512-bit vectors where the processor has them.
#pragma once

#include "blobs/blob_field.h"
#include "platform/graph.h"

// The direct colour of three components, clamped to 0..255 as ColorFromRGB clamps them in the
// direct-colour mode: 0x00BBGGRR.
inline Color PackDirectColour(int r, int g, int b) {
  r = r < 0 ? 0 : (r > 255 ? 255 : r);
  g = g < 0 ? 0 : (g > 255 ? 255 : g);
  b = b < 0 ? 0 : (b > 255 ? 255 : b);
  return static_cast<Color>(r) | static_cast<Color>(g) << 8 | static_cast<Color>(b) << 16;
}

// Row y of the raster (centres 1 to 3 of the table, gain k): out[x] for x = 0 to 399, and colour
// carried through the row as RatioColor carries it.
void RatioColorRow(const OffsetSquares2& table, int y, double k, RatioColorState& colour,
                   Color* out);

// The same, eight samples at a time; a group of eight in which any product of two distances is 0
// is done sample by sample, so the carried components are taken exactly where the plain form
// takes them. Only where WideRatioRowsAvailable().
void RatioColorRowWide(const OffsetSquares2& table, int y, double k, RatioColorState& colour,
                       Color* out);
bool WideRatioRowsAvailable();
