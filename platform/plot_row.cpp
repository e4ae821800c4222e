// PlotRow: a row of pixels in one call, for the programs that colour a raster sample by sample.
#include <algorithm>
#include <cstdint>

#include "platform/kit_state.h"

void PlotRow(int x, int y, const Color* colours, int count) {
  Page& page = kit::DrawPage();
  if (count <= 0 || static_cast<unsigned>(y) >= static_cast<unsigned>(page.height)) return;
  // The part of [x, x + count) on the page, in 64 bits so that no sum overflows.
  const int64_t first = std::max<int64_t>(x, 0);
  const int64_t end = std::min<int64_t>(static_cast<int64_t>(x) + count, page.width);
  if (first >= end) return;
  Color* row = &page.pixels[static_cast<size_t>(y) * page.width];
  std::copy(colours + (first - x), colours + (end - x), row + first);
  kit::TouchDrawPage();
}
