/*
 * Works out every node's displacement from its grid coordinates and the time alone, keeping no
 * state; FillSheetNodes writes each node's displacement, multiplied by scale, into the node array.
 */
#include "water/wave_sheet.h"

#include <cmath>

SheetNode SheetDisplacement(int32_t i, int32_t j, double t) {
  using std::cos;
  using std::sin;
  SheetNode d;
  d.dx = sin(0.4 * i + 0.5 * t) + sin(0.3 * j + 0.4 * t) +
         cos(0.6 * i + 0.5 * t) * sin(0.7 * j + 0.6 * t);
  d.dy = sin(0.5 * i + 0.6 * t) + sin(0.4 * j + 0.5 * t) +
         cos(0.5 * i + 0.4 * t) * sin(0.6 * j + 0.5 * t);
  d.dz = sin(0.6 * i + 0.7 * t) + sin(0.5 * j + 0.6 * t) +
         cos(0.4 * i + 0.3 * t) * sin(0.5 * j + 0.4 * t);
  return d;
}

void FillSheetNodes(SheetNodes& nodes, double t, double scale) {
  // Both ranges are inclusive, so all 13 x 15 = 195 entries are written, from node (-7, -6) at
  // index 0 to (7, 6) at 194.
  for (int32_t j = -kSheetHalfRows; j <= kSheetHalfRows; ++j) {
    for (int32_t i = -kSheetHalfColumns; i <= kSheetHalfColumns; ++i) {
      const SheetNode d = SheetDisplacement(i, j, t);
      nodes.At(i, j) = {scale * d.dx, scale * d.dy, scale * d.dz};
    }
  }
}
