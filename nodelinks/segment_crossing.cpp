// Segment crossing in extended precision, as the parameters along both segments must be judged on
// the exact side of 0 and 1 that the wall rule relies on.
#include "nodelinks/segment_crossing.h"

bool SegmentCrossing(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                     double y4, double& px, double& py) {
  using L = long double;
  const double det = static_cast<double>((L(x2) - x1) * (L(y3) - y4) - (L(y2) - y1) * (L(x3) - x4));
  if (det == 0) return false;  // parallel or collinear, or a segment of zero length
  const double t =
      static_cast<double>(((L(x3) - x1) * (L(y3) - y4) - (L(y3) - y1) * (L(x3) - x4)) / det);
  const double u =
      static_cast<double>(((L(x2) - x1) * (L(y3) - y1) - (L(y2) - y1) * (L(x3) - x1)) / det);
  // Each segment includes its start (parameter 0) and excludes its end (parameter 1).
  if (!(t >= 0)) return false;
  if (!(t < 1)) return false;
  if (!(u >= 0)) return false;
  if (!(u < 1)) return false;
  px = static_cast<double>(x1 + t * (L(x2) - x1));
  py = static_cast<double>(y1 + t * (L(y2) - y1));
  return true;
}

void StickyWall(Vec2& old, Vec2& pos, Vec2& v, const WallSegment* walls, int32_t wallCount) {
  bool hit = false;
  Vec2 c;
  for (int32_t k = 0; k < wallCount && !hit; ++k) {
    const WallSegment& w = walls[k];
    hit = SegmentCrossing(old.x, old.y, pos.x, pos.y, w.x1, w.y1, w.x2, w.y2, c.x, c.y);
  }
  if (hit) {
    v = {c.x - pos.x, c.y - pos.y};
  } else {
    old = pos;
  }
  pos = {pos.x + v.x, pos.y + v.y};
}
