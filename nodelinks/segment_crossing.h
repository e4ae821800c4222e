// Whether two 2-D segments cross, and the sticky-wall rule for moving points built on it.
#pragma once

#include <cstdint>

#include "springs/vec2.h"

// One fixed wall, from (x1, y1) to (x2, y2), in the program's world units.
struct WallSegment {
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
};

// Segment A from (x1, y1) to (x2, y2), segment B from (x3, y3) to (x4, y4). Returns true when they
// cross, with (px, py) the crossing point computed on A; on false px and py are not written. Each
// segment counts its start point and not its end point; parallel, collinear and zero-length
// segments never cross.
bool SegmentCrossing(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                     double y4, double& px, double& py);

// The sticky-wall rule for one point in one step. v is the displacement the caller proposes. When
// the point's last move, from old to pos, crosses a wall (tested in table order, the first crossing
// wins), v becomes crossing point - pos, old is kept and pos becomes the crossing point (taken on
// the wall), so the point loses the rest of its move; otherwise old := pos and pos := pos + v. A
// point resting on a wall that moves into it is caught at its start and stays put, which makes
// points cling to walls.
void StickyWall(Vec2& old, Vec2& pos, Vec2& v, const WallSegment* walls, int32_t wallCount);
