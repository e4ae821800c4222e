#include "nodelinks/segment_crossing.h"

#include <gtest/gtest.h>

#include <array>

namespace {

struct CrossCase {
  const char* name;
  std::array<double, 8> ab;  // A from (0, 1) to (2, 3), B from (4, 5) to (6, 7)
  bool crosses;
  double px, py;
};

TEST(SegmentCrossing, CasesOfStartEndParallelAndDegenerate) {
  const CrossCase cases[] = {
      {"plain crossing", {0, 0, 10, 0, 5, -5, 5, 5}, true, 5, 0},
      {"A's start counts", {0, 0, 10, 0, 0, -5, 0, 5}, true, 0, 0},
      {"A's end does not count", {0, 0, 10, 0, 10, -5, 10, 5}, false, 0, 0},
      {"B's start counts", {0, 0, 10, 0, 5, 0, 5, 5}, true, 5, 0},
      {"B's end does not count", {0, 0, 10, 0, 5, -5, 5, 0}, false, 0, 0},
      {"parallel", {0, 0, 10, 0, 0, 1, 10, 1}, false, 0, 0},
      {"collinear overlapping", {0, 0, 10, 0, 5, 0, 15, 0}, false, 0, 0},
      {"zero-length B", {0, 0, 10, 0, 5, 0, 5, 0}, false, 0, 0},
      {"zero-length A", {3, 3, 3, 3, 0, 0, 10, 10}, false, 0, 0},
      {"lines cross beyond A", {0, 0, 4, 0, 5, -5, 5, 5}, false, 0, 0},
      {"slanted, point on A", {0, 0, 8, 8, 0, 8, 8, 0}, true, 4, 4},
  };
  for (const CrossCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto& v = c.ab;
    double px = -77, py = 88;  // must stay as they are on false
    bool got = SegmentCrossing(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], px, py);
    EXPECT_EQ(got, c.crosses);
    if (c.crosses) {
      EXPECT_DOUBLE_EQ(px, c.px);
      EXPECT_DOUBLE_EQ(py, c.py);
    } else {
      EXPECT_EQ(px, -77);
      EXPECT_EQ(py, 88);
    }
  }
}

// Two vertical walls at x = 8 (listed first) and x = 4: a move from x = 0 to x = 10 crosses both.
const WallSegment kTwoWalls[] = {{8, -5, 8, 5}, {4, -5, 4, 5}};

TEST(StickyWall, FirstWallInTableOrderWinsEvenWhenFarther) {
  Vec2 old{0, 0}, pos{10, 0}, v{10, 0.5};
  StickyWall(old, pos, v, kTwoWalls, 2);
  EXPECT_EQ(old.x, 0);  // kept
  EXPECT_EQ(old.y, 0);
  EXPECT_DOUBLE_EQ(pos.x, 8);  // the crossing on the first wall, the step's displacement dropped
  EXPECT_DOUBLE_EQ(pos.y, 0);
  EXPECT_DOUBLE_EQ(v.x, -2);
  EXPECT_DOUBLE_EQ(v.y, 0);
}

TEST(StickyWall, NoHitIsAPlainVerletStep) {
  Vec2 old{0, 0}, pos{2, 1}, v{2, 1.003};
  StickyWall(old, pos, v, kTwoWalls, 2);
  EXPECT_EQ(old.x, 2);
  EXPECT_EQ(old.y, 1);
  EXPECT_EQ(pos.x, 4);
  EXPECT_EQ(pos.y, 2.003);
  EXPECT_EQ(v.x, 2);
}

TEST(StickyWall, MoveEndingOnAWallIsNoHitMoveStartingOnItIsCaughtAtItsStart) {
  Vec2 old{0, 0}, pos{4, 0}, v{4, 0};
  StickyWall(old, pos, v, kTwoWalls + 1, 1);  // ends exactly on x = 4
  EXPECT_EQ(old.x, 4);
  EXPECT_EQ(pos.x, 8);

  Vec2 old2{4, 1}, pos2{6, 1}, v2{2, 0};  // starts on x = 4 and moves on through it
  StickyWall(old2, pos2, v2, kTwoWalls + 1, 1);
  EXPECT_EQ(old2.x, 4);
  EXPECT_EQ(pos2.x, 4);  // back on its old position
  EXPECT_DOUBLE_EQ(pos2.y, 1);
}

// A slanted move through the side wall x = 0 whose crossing point, taken on the move, rounds a hair
// beyond the wall. The point must land exactly on the wall's line: left 1e-17 beyond it, its next
// move (old inside, no sideways push) ends so near the wall that the parameter along the move
// rounds to 1, the move is no hit, old goes outside too and the point drifts out of the box.
TEST(StickyWall, PointLandsExactlyOnTheWallAndStaysInside) {
  const WallSegment side[] = {{0, 0, 0, 597}};
  const Vec2 moves[][2] = {
      {{0.11370000000000001, 300.01100000000002}, {-0.073100000000000012, 299.50800000000004}},
      {{0.20960000000000001, 300.08800000000002}, {-0.094800000000000009, 299.56400000000002}},
      {{0.2918, 300.154}, {-0.1134, 299.61200000000002}},
  };
  for (const auto& move : moves) {
    SCOPED_TRACE(move[0].x);
    Vec2 old = move[0], pos = move[1];
    Vec2 v{pos.x - old.x, pos.y - old.y};
    StickyWall(old, pos, v, side, 1);
    EXPECT_EQ(pos.x, 0);
    EXPECT_EQ(old.x, move[0].x);
    // Further steps as the funnel's prediction makes them: v := pos - old, gravity straight down.
    for (int step = 0; step < 20; ++step) {
      pos.y -= 0.01;
      v = {pos.x - old.x, pos.y - old.y};
      StickyWall(old, pos, v, side, 1);
      ASSERT_GE(old.x, 0) << "step " << step;  // pos may lie beyond for one step, old never
    }
  }
}

// The sticky-wall rule in a closed box of four sides laid out as the funnel's: left (0, 0)-(0, 10),
// top (0, 10)-(10, 10), right (10, 10)-(10, 0), floor (10, 0)-(0, 0). A move along a side's line,
// or out through a corner where the side met there excludes its end point, crosses no wall; it
// stops where it leaves the box. Everything else is the plain rule.
TEST(StickyWall, InABoxAMoveLeavingItStopsWhereItLeaves) {
  const WallSegment sides[] = {{0, 0, 0, 10}, {0, 10, 10, 10}, {10, 10, 10, 0}, {10, 0, 0, 0}};
  const WallBox box{0, 0, 10, 10};
  struct Case {
    const char* name;
    int walls;  // how many of the sides are given as walls
    Vec2 old, pos;
    bool stopped;
    Vec2 end;  // pos afterwards
  } cases[] = {
      {"down the left side past (0, 0)", 4, {0, 1}, {0, -1}, true, {0, 0}},
      {"left along the top past (0, 10)", 4, {5, 10}, {-3, 10}, true, {0, 10}},
      {"up the right side past (10, 10)", 4, {10, 8}, {10, 12}, true, {10, 10}},
      {"right along the floor past (10, 0)", 4, {5, 0}, {11, 0}, true, {10, 0}},
      {"from the corner on out along a side", 4, {0, 0}, {0, -2}, true, {0, 0}},
      {"through a side the walls catch", 4, {5, 5}, {5, -5}, true, {5, 0}},
      {"out through x = 0, no walls", 0, {1, 1}, {-1, 3}, true, {0, 2}},
      {"out past two sides: the first reached", 0, {1, 1}, {-2, -1}, true, {0, 1.0 / 3}},
      {"inside", 4, {1, 1}, {9, 9}, false, {17, 17}},
      {"ending on a side", 0, {1, 1}, {0, 10}, false, {-1, 19}},
      {"from outside, further out", 4, {-1, 5}, {-2, 5}, false, {-3, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vec2 old = c.old, pos = c.pos, v{c.pos.x - c.old.x, c.pos.y - c.old.y};
    EXPECT_EQ(StickyWall(old, pos, v, sides, c.walls, box), c.stopped);
    EXPECT_DOUBLE_EQ(pos.x, c.end.x);
    EXPECT_DOUBLE_EQ(pos.y, c.end.y);
    if (c.stopped) {  // the move is lost, old is kept
      EXPECT_EQ(old.x, c.old.x);
      EXPECT_EQ(old.y, c.old.y);
      EXPECT_DOUBLE_EQ(v.x, c.end.x - c.pos.x);
      EXPECT_DOUBLE_EQ(v.y, c.end.y - c.pos.y);
    } else {
      EXPECT_EQ(old.x, c.pos.x);
      EXPECT_EQ(old.y, c.pos.y);
    }
  }
}

}  // namespace
