// The body-against-body collision on small two-box fixtures whose outcomes are worked out by hand.
#include <gtest/gtest.h>

#include <cfenv>
#include <memory>
#include <vector>

#include "springs/soft_bodies.h"

namespace sb = soft_bodies;

namespace {

struct Pos {
  double x, y;
};

// Box A (0, 0)-(10, 10) is body 0 with points 0..3, box B is body 1 with points 4..7.
std::unique_ptr<sb::State> TwoBoxes(double bx, double by) {
  auto s = std::make_unique<sb::State>();
  sb::AddBoxBody(*s, 0, 0, 10, 10);
  sb::AddBoxBody(*s, bx, by, 10, 10);
  sb::UpdateCentroids(*s);
  return s;
}

std::vector<Pos> Positions(const sb::State& s) {
  std::vector<Pos> p;
  for (int i = 0; i < s.pointCount; ++i) p.push_back({s.points[i].x, s.points[i].y});
  return p;
}

void ExpectPositions(const sb::State& s, const std::vector<Pos>& expected) {
  ASSERT_EQ(s.pointCount, static_cast<int>(expected.size()));
  for (int i = 0; i < s.pointCount; ++i) {
    SCOPED_TRACE(testing::Message() << "point " << i);
    EXPECT_NEAR(s.points[i].x, expected[i].x, 1e-12);
    EXPECT_NEAR(s.points[i].y, expected[i].y, 1e-12);
  }
}

void ExpectUnmoved(const sb::State& s, const std::vector<Pos>& before) {
  for (int i = 0; i < s.pointCount; ++i) {
    EXPECT_EQ(s.points[i].x, before[i].x) << "point " << i;
    EXPECT_EQ(s.points[i].y, before[i].y) << "point " << i;
  }
}

class SeparatingAxisCollisionTest : public testing::Test {
 protected:
  void SetUp() override { std::feclearexcept(FE_ALL_EXCEPT); }
  // No axis may be made from a spring without direction, and no step may divide by zero.
  void TearDown() override {
    EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW));
  }
};

TEST_F(SeparatingAxisCollisionTest, ApartOrTouchingMovesNothing) {
  struct Case {
    const char* name;
    double bx, by;
    int first, second;
    int contact;  // ContactVertex afterwards
  };
  const Case cases[] = {
      {"gap of 10 on the x axis", 20, 0, 0, 1, -1},
      {"gap of 0.5 beside a corner", 10.5, 9, 0, 1, -1},
      {"gap below, seen from the other body", 3, 10.25, 1, 0, -1},
      // Touching: A's right side (spring 1, normal (-1, 0)) is the first axis of gap 0, so A owns
      // the edge and B gives the vertex: B's left points lie 5 from A's centre, B's point 4 first.
      {"touching side by side", 10, 0, 0, 1, 4},
      // Seen from B, B's far right side (spring 1, normal (-1, 0)) is the first axis of gap 0; B
      // owns it, so A gives the vertex: its right points 5 from B's centre, point 1 before 2.
      {"touching, the other order", 10, 0, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = TwoBoxes(c.bx, c.by);
    const auto before = Positions(*s);
    sb::SeparatingAxisCollision(*s, c.first, c.second);
    ExpectUnmoved(*s, before);
    EXPECT_EQ(s->contactVertex, c.contact);
  }
}

// B overlaps A by 2 in x and 8 in y. Least overlap 2: A's right side (10, 0)-(10, 10) as (A, B),
// B's right side (18, 2)-(18, 12) as (B, A); ties with later axes keep these.
TEST_F(SeparatingAxisCollisionTest, OverlapPushesEdgeAndVertexApartByTheDepth) {
  {
    SCOPED_TRACE("edge on the first body: the roles swap");
    auto s = TwoBoxes(8, 2);
    sb::SeparatingAxisCollision(*s, 0, 1);
    // Normal (1, 0) from A toward B, vertex B's (8, 2), cv = (2, 0); t = (2 - 0) / 10 = 0.2,
    // lambda = 1 / 0.68: A's ends move by 0.8 and 0.2 of 2 / 0.68 to the left, B's vertex by 1.
    EXPECT_EQ(s->contactVertex, 4);
    ExpectPositions(
        *s,
        {{0, 0}, {150.0 / 17, 0}, {165.0 / 17, 10}, {0, 10}, {9, 2}, {18, 2}, {18, 12}, {8, 12}});
  }
  {
    SCOPED_TRACE("edge on the second body, t = -0.2 outside the edge: the edge turns");
    auto s = TwoBoxes(8, 2);
    sb::SeparatingAxisCollision(*s, 1, 0);
    // Normal (-1, 0) from B toward A, vertex A's (10, 0), cv = (-2, 0); t = (0 - 2) / 10 = -0.2,
    // lambda = 1 / 1.48: B's end 5 moves right by 1.2 / 1.48, end 6 left by 0.2 / 1.48.
    EXPECT_EQ(s->contactVertex, 1);
    ExpectPositions(
        *s,
        {{0, 0}, {9, 0}, {10, 10}, {0, 10}, {8, 2}, {696.0 / 37, 2}, {661.0 / 37, 12}, {8, 12}});
  }
}

// A spring whose ends coincide has no normal: it must neither trip the traps nor become the axis
// of least overlap (as a zero normal would, with every projection 0 and so a gap of 0).
TEST_F(SeparatingAxisCollisionTest, ZeroLengthSpringIsNeverAnAxis) {
  auto s = TwoBoxes(8, 2);
  sb::SoftBody& a = s->bodies[0];
  a.springs[a.spring_count++] = sb::AddBodySpring(*s, 2, 2, 0);
  sb::SoftBody& b = s->bodies[1];
  b.springs[b.spring_count++] = sb::AddBodySpring(*s, 4, 4, 1);
  sb::SeparatingAxisCollision(*s, 0, 1);
  EXPECT_EQ(s->contactVertex, 4);
  EXPECT_NEAR(s->points[1].x, 150.0 / 17, 1e-12);
  EXPECT_EQ(s->points[4].x, 9);
}

// Two bodies each squeezed into one place (every spring without direction) offer no axis and no
// edge: the pair is left alone rather than pushed along an edge of some other pair.
TEST_F(SeparatingAxisCollisionTest, BodiesWithoutAnyAxisAreLeftAlone) {
  auto s = TwoBoxes(8, 2);
  sb::SeparatingAxisCollision(*s, 0, 1);  // leaves an edge and a normal behind
  for (int i = 0; i < s->pointCount; ++i) s->points[i].x = s->points[i].y = 10;
  sb::UpdateCentroids(*s);
  s->contactVertex = -1;
  sb::SeparatingAxisCollision(*s, 0, 1);
  for (int i = 0; i < s->pointCount; ++i) {
    EXPECT_EQ(s->points[i].x, 10);
    EXPECT_EQ(s->points[i].y, 10);
  }
  EXPECT_EQ(s->contactVertex, -1);
}

// B overlaps A's bottom right by 1 in y. As (B, A), B's top side (5, 9)-(15, 9) holds the least
// overlap with normal (0, 1): B owns the edge, so the roles swap and A gives the vertex. The centre
// offset A - B = (-5, -9) lies against that normal, which therefore turns to (0, -1), toward A.
TEST_F(SeparatingAxisCollisionTest, NormalTurnsToPointFromTheEdgeBodyToTheVertexBody) {
  auto s = TwoBoxes(5, 9);
  sb::SeparatingAxisCollision(*s, 1, 0);
  // A's deepest point along (0, -1) is its first bottom point (10, 10); t along x =
  // (10 - 0 - 5) / 10 = 0.5, lambda = 2: B's top ends move down by 0.5 each, A's vertex up 0.5.
  EXPECT_EQ(s->contactVertex, 2);
  ExpectPositions(*s,
                  {{0, 0}, {10, 0}, {10, 9.5}, {0, 10}, {5, 9.5}, {15, 9.5}, {15, 19}, {5, 19}});
}

// Two boxes on the same place: A's top side (0, 0)-(10, 0) holds the least overlap 10 with normal
// (0, 1), so B gives the vertex. The centre offset is zero, and a zero offset turns the normal to
// (0, -1): B's deepest point is then (10, 10), t = 1 and lambda = 1, so only the edge's end b
// moves.
TEST_F(SeparatingAxisCollisionTest, ZeroCentreOffsetTurnsTheNormal) {
  auto s = TwoBoxes(0, 0);
  sb::SeparatingAxisCollision(*s, 0, 1);
  EXPECT_EQ(s->contactVertex, 6);
  ExpectPositions(*s, {{0, 0}, {10, 5}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 5}, {0, 10}});
}

}  // namespace
