// Pages and the software rasteriser: pure code over a pixel array, no window system involved.
// Every primitive clips to the page, so no coordinate, however large or negative, writes outside
// it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graph.h"

struct Page {
  int width = 0;
  int height = 0;
  std::vector<Color> pixels;  // row-major, width * height colour values

  void Resize(int w, int h, Color fill);
  Color At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

void RasterClear(Page& page, Color c);
// One pixel, when (x, y) lies on the page: negative coordinates become large unsigned ones, so one
// comparison per axis clips both sides.
inline void RasterPixel(Page& page, int x, int y, Color c) {
  if (static_cast<unsigned>(x) < static_cast<unsigned>(page.width) &&
      static_cast<unsigned>(y) < static_cast<unsigned>(page.height)) {
    page.pixels[static_cast<size_t>(y) * page.width + static_cast<size_t>(x)] = c;
  }
}
// A segment including both end points; thickness 1 or 3 (3 widens the line by one pixel each side,
// across its minor axis).
void RasterSegment(Page& page, int x1, int y1, int x2, int y2, Color c, int thickness);
// Circle outline of the given radius about (cx, cy); radius 0 plots the centre pixel.
void RasterCircle(Page& page, int cx, int cy, int radius, Color c);
// Ellipse filled with fill and outlined with outline.
void RasterFilledEllipse(Page& page, int cx, int cy, int rx, int ry, Color fill, Color outline);
// Rectangle outline with corners (x1, y1), (x2, y2) inclusive, in either order.
void RasterBoxOutline(Page& page, int x1, int y1, int x2, int y2, Color c, int thickness);
// Filled rectangle with corners inclusive, in either order.
void RasterFillBox(Page& page, int x1, int y1, int x2, int y2, Color c);
