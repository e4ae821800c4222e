// The drawing of a spring band through the window kit, kept apart from the pure vector routines so
// that programs and tests that only compute never pull in the kit.
#include "platform/graph.h"
#include "springs/vectors.h"

void SpringBand(Vec2 start, Vec2 end, double width) {
  const std::array<PixelPoint, 4> c = SpringBandCorners(start, end, width);
  SetDrawColor(ColorFromRGB(144, 238, 144));
  SetPenPosition(c[0].x, c[0].y);
  DrawSegmentTo(c[1].x, c[1].y);
  DrawSegmentTo(c[2].x, c[2].y);
  DrawSegmentTo(c[3].x, c[3].y);
  DrawSegmentTo(c[0].x, c[0].y);
}

void DrawSpringBand(double x1, double y1, double x2, double y2, double w) {
  SpringBand(MakeVector(x1, y1), MakeVector(x2, y2),
             static_cast<double>(static_cast<long double>(w) / 4));
}
