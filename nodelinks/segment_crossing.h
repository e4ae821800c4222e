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

// The closed box [x1, x2] x [y1, y2] that a program's outer walls enclose (x1 <= x2, y1 <= y2).
struct WallBox {
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
};

// The sticky-wall rule for one point in one step. v is the displacement the caller proposes. When
// the point's last move, from old to pos, crosses a wall (tested in table order, the first crossing
// wins), v becomes crossing point - pos, old is kept and pos becomes the crossing point (taken on
// the wall), so the point loses the rest of its move; otherwise old := pos and pos := pos + v. A
// point resting on a wall that moves into it is caught at its start and stays put, which makes
// points cling to walls. Returns whether the point was stopped.
bool StickyWall(Vec2& old, Vec2& pos, Vec2& v, const WallSegment* walls, int32_t wallCount);

// The same rule inside a closed box of walls. A move along a side's own line crosses no wall, nor
// does one through a corner, where every side excludes its end point, so such a move can carry a
// point out of the box. Here a move from inside the box (its sides included) that crosses no wall
// but ends outside counts as crossing the side it leaves by: the point stops where the move leaves
// the box, as on any wall. A move that starts outside is left to the walls alone.
bool StickyWall(Vec2& old, Vec2& pos, Vec2& v, const WallSegment* walls, int32_t wallCount,
                const WallBox& box);
