// Segment crossing in extended precision, as the parameters along both segments must be judged on
// the exact side of 0 and 1 that the wall rule relies on.
#include "nodelinks/segment_crossing.h"

#include <algorithm>

namespace {

using L = long double;

// The parameters t along A and u along B of the crossing of the two lines, each stored as a double;
// false when the lines are parallel (collinear or zero-length segments included) or the crossing
// lies outside [0, 1) on either segment.
bool CrossingParameters(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                        double y4, double& t, double& u) {
  const double det = static_cast<double>((L(x2) - x1) * (L(y3) - y4) - (L(y2) - y1) * (L(x3) - x4));
  if (det == 0) return false;
  t = static_cast<double>(((L(x3) - x1) * (L(y3) - y4) - (L(y3) - y1) * (L(x3) - x4)) / det);
  u = static_cast<double>(((L(x2) - x1) * (L(y3) - y1) - (L(y2) - y1) * (L(x3) - x1)) / det);
  // Each segment includes its start (parameter 0) and excludes its end (parameter 1).
  return t >= 0 && t < 1 && u >= 0 && u < 1;
}

}  // namespace

bool SegmentCrossing(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                     double y4, double& px, double& py) {
  double t, u;
  if (!CrossingParameters(x1, y1, x2, y2, x3, y3, x4, y4, t, u)) return false;
  px = static_cast<double>(x1 + t * (L(x2) - x1));
  py = static_cast<double>(y1 + t * (L(y2) - y1));
  return true;
}

namespace {

// The first wall in table order that the move from old to pos crosses, and its crossing point.
bool FirstCrossing(const Vec2& old, const Vec2& pos, const WallSegment* walls, int32_t wallCount,
                   Vec2& c) {
  for (int32_t k = 0; k < wallCount; ++k) {
    const WallSegment& w = walls[k];
    double t, u;
    if (!CrossingParameters(old.x, old.y, pos.x, pos.y, w.x1, w.y1, w.x2, w.y2, t, u)) continue;
    // The crossing point taken on the wall: the same point as on the move, but exactly on an
    // axis-parallel wall's line. Taken on the move it can round a hair past the wall, and a point
    // beyond a wall that moves on away from it never crosses it again. Landing on the wall does not
    // keep a point from sliding along it out past a corner: the box rule below does that.
    c = {static_cast<double>(w.x1 + u * (L(w.x2) - w.x1)),
         static_cast<double>(w.y1 + u * (L(w.y2) - w.y1))};
    return true;
  }
  return false;
}

bool Inside(const Vec2& p, const WallBox& box) {
  return p.x >= box.x1 && p.x <= box.x2 && p.y >= box.y1 && p.y <= box.y2;
}

// The point where a move from inside the closed box to a point outside it leaves the box: the
// smallest parameter at which it reaches a side beyond which it ends, the point kept on the box.
Vec2 BoxExit(const Vec2& old, const Vec2& pos, const WallBox& box) {
  // Each quotient lies in [0, 1]: old is on the inner side (or on the side) and pos strictly past.
  L s = 1;
  if (pos.x < box.x1) s = std::min(s, (L(box.x1) - old.x) / (L(pos.x) - old.x));
  if (pos.x > box.x2) s = std::min(s, (L(box.x2) - old.x) / (L(pos.x) - old.x));
  if (pos.y < box.y1) s = std::min(s, (L(box.y1) - old.y) / (L(pos.y) - old.y));
  if (pos.y > box.y2) s = std::min(s, (L(box.y2) - old.y) / (L(pos.y) - old.y));
  const double x = static_cast<double>(old.x + s * (L(pos.x) - old.x));
  const double y = static_cast<double>(old.y + s * (L(pos.y) - old.y));
  return {std::clamp(x, box.x1, box.x2), std::clamp(y, box.y1, box.y2)};
}

// The point stops at c: it loses the rest of its move and keeps old.
bool Stop(Vec2& pos, Vec2& v, const Vec2& c) {
  v = {c.x - pos.x, c.y - pos.y};
  pos = c;
  return true;
}

bool GoOn(Vec2& old, Vec2& pos, const Vec2& v) {
  old = pos;
  pos = {pos.x + v.x, pos.y + v.y};
  return false;
}

}  // namespace

bool StickyWall(Vec2& old, Vec2& pos, Vec2& v, const WallSegment* walls, int32_t wallCount) {
  Vec2 c;
  if (FirstCrossing(old, pos, walls, wallCount, c)) return Stop(pos, v, c);
  return GoOn(old, pos, v);
}

bool StickyWall(Vec2& old, Vec2& pos, Vec2& v, const WallSegment* walls, int32_t wallCount,
                const WallBox& box) {
  Vec2 c;
  if (FirstCrossing(old, pos, walls, wallCount, c)) return Stop(pos, v, c);
  if (Inside(old, box) && !Inside(pos, box)) return Stop(pos, v, BoxExit(old, pos, box));
  return GoOn(old, pos, v);
}
