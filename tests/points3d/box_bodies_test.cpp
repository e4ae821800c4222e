// The box-body physics: the presets and their links, the step with its walls and link pass, and
// the pull toward the middle.
#include "points3d/box_bodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "platform/runtime.h"

namespace {

std::unique_ptr<BoxBody> EmptyBody() {
  auto body = std::make_unique<BoxBody>();
  ClearBoxBody(*body);
  return body;
}

double SquaredDistance(const BoxPoint& p, const BoxPoint& q) {
  return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z);
}

TEST(BoxPresets, BuildOrderCountsAndLinksOfEachBody) {
  struct Expected {
    int32_t preset, points, links;
  };
  // From a fresh body: 1, 2, 3, 4, 0 and 1 again.
  const Expected order[] = {{1, 36, 110},  {2, 54, 45},  {3, 36, 110},
                            {4, 152, 648}, {0, 30, 109}, {1, 36, 110}};
  auto body = EmptyBody();
  BoxPoint lastOfCube;
  for (const Expected& e : order) {
    SCOPED_TRACE(e.preset);
    BoxPreset(*body);
    ASSERT_EQ(body->preset, e.preset);
    ASSERT_EQ(body->pointCount, e.points);
    ASSERT_EQ(body->linkCount, e.links);
    const double spacing = e.preset == 0 ? 0.75 : 0.5;
    for (int32_t i = 0; i < body->pointCount; ++i) {
      const BoxPoint& p = body->points[i];
      EXPECT_EQ(p.oldX, p.x);  // at rest
      EXPECT_EQ(p.oldY, p.y);
      EXPECT_EQ(p.oldZ, p.z);
      if (e.preset != 0) {  // lattice bodies stand on the floor, within the lattice's extent
        EXPECT_GE(p.y, 2.5);
        EXPECT_LE(p.y, 5);
        EXPECT_LE(std::fabs(p.x), 1.25);
        EXPECT_LE(std::fabs(p.z), 1.25);
      }
    }
    // Every linked pair is at most 1.45 spacings apart, later point first, rest_sq its squared
    // distance; no pair is linked twice and every unlinked pair is farther apart.
    std::set<std::pair<int32_t, int32_t>> linked;
    for (int32_t k = 0; k < body->linkCount; ++k) {
      const BoxLink& l = body->links[k];
      ASSERT_GT(l.a, l.b);
      ASSERT_GE(l.b, 0);
      ASSERT_LT(l.a, body->pointCount);
      const double d2 = SquaredDistance(body->points[l.a], body->points[l.b]);
      EXPECT_NEAR(l.restSq, d2, 1e-15);
      EXPECT_LE(d2, 1.45 * spacing * 1.45 * spacing);
      EXPECT_TRUE(linked.insert({l.a, l.b}).second);
    }
    for (int32_t i = 0; i < body->pointCount; ++i) {
      for (int32_t j = 0; j < i; ++j) {
        if (linked.count({i, j})) continue;
        EXPECT_GT(SquaredDistance(body->points[i], body->points[j]),
                  1.45 * spacing * 1.45 * spacing);
      }
    }
    if (e.preset == 4) lastOfCube = body->points[151];
    if (e.preset == 0) {
      // The tables are never cleared: records past the count keep the cube's values.
      EXPECT_EQ(body->points[151].x, lastOfCube.x);
      EXPECT_EQ(body->points[151].y, lastOfCube.y);
      EXPECT_EQ(body->points[151].z, lastOfCube.z);
    }
  }
}

TEST(BoxPresets, SphereHasItsPolesOnTheZAxisAndLiesOnTheUnitSphere) {
  auto body = EmptyBody();
  FibonacciSphere(*body);
  ASSERT_EQ(body->pointCount, 30);
  const BoxPoint& south = body->points[0];
  const BoxPoint& north = body->points[29];
  EXPECT_EQ(south.x, 0);
  EXPECT_EQ(south.y, 0);
  EXPECT_EQ(south.z, -1);
  EXPECT_EQ(north.x, 0);
  EXPECT_EQ(north.y, 0);
  EXPECT_EQ(north.z, 1);
  for (int32_t i = 0; i < 30; ++i) {
    const BoxPoint& p = body->points[i];
    EXPECT_NEAR(p.x * p.x + p.y * p.y + p.z * p.z, 1, 1e-15);
    EXPECT_NEAR(p.z, (i - 14.5) / 14.5, 1e-15);
  }
  // Point 1: t = -13.5 / 14.5, turned by the golden step g = pi (sqrt 5 - 1).
  const double t = -13.5 / 14.5, ring = std::sqrt(1 - t * t), g = 3.8832220774509327;
  EXPECT_NEAR(body->points[1].x, ring * std::cos(g), 1e-15);
  EXPECT_NEAR(body->points[1].y, ring * std::sin(g), 1e-15);
}

TEST(BoxPresets, SheetsAreTheSameAtOppositeDepthsAndRodsRunAlongZ) {
  auto first = EmptyBody(), third = EmptyBody(), rods = EmptyBody();
  LatticeBody(*first, 1);
  LatticeBody(*third, 3);
  LatticeBody(*rods, 2);
  ASSERT_EQ(first->pointCount, 36);
  ASSERT_EQ(third->pointCount, 36);
  for (int32_t i = 0; i < 36; ++i) {
    EXPECT_EQ(first->points[i].x, third->points[i].x);
    EXPECT_EQ(first->points[i].y, third->points[i].y);
    EXPECT_EQ(first->points[i].z, -1.25);
    EXPECT_EQ(third->points[i].z, 1.25);
  }
  // The first site and the last: (-1.25, 2.5) and (1.25, 5).
  EXPECT_EQ(first->points[0].x, -1.25);
  EXPECT_EQ(first->points[0].y, 2.5);
  EXPECT_EQ(first->points[35].x, 1.25);
  EXPECT_EQ(first->points[35].y, 5);
  // Rods: x and y from {-1.25, -0.25, 0.75} and {2.5, 3.5, 4.5}; the six points of a rod differ
  // only in z, so only neighbours along z (0.5 apart) are linked: 9 rods x 5 links.
  ASSERT_EQ(rods->pointCount, 54);
  for (int32_t i = 0; i < 54; ++i) {
    const BoxPoint& p = rods->points[i];
    EXPECT_TRUE(p.x == -1.25 || p.x == -0.25 || p.x == 0.75) << p.x;
    EXPECT_TRUE(p.y == 2.5 || p.y == 3.5 || p.y == 4.5) << p.y;
  }
}

TEST(BoxLinks, AtMost1001LinksAreKeptInPairOrder) {
  // 50 points 0.001 apart on a line, all within reach of each other: 1225 pairs.
  auto body = EmptyBody();
  body->pointCount = 50;
  for (int32_t i = 0; i < 50; ++i) body->points[i].x = 0.001 * i;
  BuildBoxLinks(*body, 1);
  ASSERT_EQ(body->linkCount, 1001);
  // Pairs come as (1, 0), (2, 0), (2, 1), ...: 990 before point 45, so the 1001st is (45, 10).
  EXPECT_EQ(body->links[1000].a, 45);
  EXPECT_EQ(body->links[1000].b, 10);
}

// One point stepped from position p with velocity v (old = p - v).
struct Motion {
  const char* name;
  BoxPoint start;
  double vx, vy, vz;  // expected velocity (position - old) after the step
  double x, y, z;     // expected position after the step
};

TEST(BoxStep, GravityWallsAndFriction) {
  const double g = 0.00004;
  const Motion cases[] = {
      {"free fall from rest", {0, 0, 0, 0, 0, 0}, 0, g, 0, 0, g, 0},
      {"resting on the floor stays at y = 5", {1, 5, 0, 1, 5, 0}, 0, 0, 0, 1, 5, 0},
      {"sliding along x on the floor keeps 0.78", {0, 5, 0, -0.1, 5, 0}, 0.078, 0, 0, 0.1, 5, 0},
      {"sliding along z on the floor keeps 0.78", {0, 5, 0, 0, 5, 0.1}, 0, 0, -0.078, 0, 5, -0.1},
      {"on the wall x = -5 sliding along z",
       {-5, 0, 0, -5, 0, -0.1},
       0,
       0.78 * g,
       0.078,
       -5,
       g,
       0.1},
      // Floor and the wall z = 5: the floor rule and then the z-wall rule brake x: 0.78^2.
      {"in the floor corner of z = 5 sliding along x",
       {0, 5, 5, 0.1, 5, 5},
       -0.1 * 0.78 * 0.78,
       0,
       0,
       -0.1,
       5,
       5},
      {"hitting the wall x = 5 stops on it",
       {4.95, 1, 0, 4.85, 1, 0},
       0.05,
       0.78 * g,
       0,
       5,
       1 + g,
       0},
      {"falling through the floor stops on it", {2, 4.99, 0, 2, 4.9, 0}, 0, 0.01, 0, 2, 5, 0},
  };
  for (const Motion& c : cases) {
    SCOPED_TRACE(c.name);
    auto body = EmptyBody();
    body->pointCount = 1;
    body->points[0] = c.start;
    BoxStep(*body);
    const BoxPoint& p = body->points[0];
    EXPECT_NEAR(p.x, c.x, 1e-15);
    EXPECT_NEAR(p.y, c.y, 1e-15);
    EXPECT_NEAR(p.z, c.z, 1e-15);
    EXPECT_NEAR(p.x - p.oldX, c.vx, 1e-15);
    EXPECT_NEAR(p.y - p.oldY, c.vy, 1e-15);
    EXPECT_NEAR(p.z - p.oldZ, c.vz, 1e-15);
  }
}

TEST(BoxStep, APointOnTheWallNeverBouncesOffIt) {
  auto body = EmptyBody();
  body->pointCount = 1;
  body->points[0] = {4.95, 0, 0, 4.85, 0, 0};
  for (int step = 0; step < 3; ++step) {
    BoxStep(*body);
    EXPECT_EQ(body->points[0].x, 5) << step;
  }
  EXPECT_EQ(body->points[0].oldX, 5);  // at rest against the wall
}

TEST(SqrtFreeLink, MovesBothEndsAlongTheirDifference) {
  struct Case {
    const char* name;
    BoxPoint a, b;
    double restSq;
    double ax, bx;  // x of both ends afterwards (y and z stay 0)
  };
  const Case cases[] = {
      {"at rest moves nothing", {0, 0, 0}, {0.5, 0, 0}, 0.25, 0, 0.5},
      // f = 1 / (4 + 1) - 0.5 = -0.3: each end moves 0.6 toward the other.
      {"stretched ends move together", {0, 0, 0}, {2, 0, 0}, 1, 0.6, 1.4},
      // f = 4 / (1 + 4) - 0.5 = 0.3: each end moves 0.3 away.
      {"compressed ends move apart", {0, 0, 0}, {1, 0, 0}, 4, -0.3, 1.3},
      {"rest length 0 pulls both onto the middle", {1, 0, 0}, {3, 0, 0}, 0, 2, 2},
      {"rest length 0 on one place moves nothing", {1, 0, 0}, {1, 0, 0}, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxPoint a = c.a, b = c.b;
    SqrtFreeLink(a, b, c.restSq);
    EXPECT_NEAR(a.x, c.ax, 1e-15);
    EXPECT_NEAR(b.x, c.bx, 1e-15);
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(b.z, 0);
    EXPECT_TRUE(std::isfinite(a.x) && std::isfinite(b.x));
  }
}

TEST(BoxStep, LinksAtRestFallTogetherAndAStretchedLinkTurnsIntoVelocity) {
  auto body = EmptyBody();
  body->pointCount = 2;
  body->points[0] = {0, 0, 0, 0, 0, 0};
  body->points[1] = {0.5, 0, 0, 0.5, 0, 0};
  BuildBoxLinks(*body, 0.5);
  ASSERT_EQ(body->linkCount, 1);
  BoxStep(*body);
  EXPECT_EQ(body->points[0].x, 0);
  EXPECT_EQ(body->points[1].x, 0.5);
  EXPECT_EQ(body->points[0].y, 0.00004);
  EXPECT_EQ(body->points[1].y, 0.00004);
  // Stretch it: the pass moves both ends after the points' step, and old stays, so they move on
  // toward each other in the next step.
  body->points[1].x = body->points[1].oldX = 1;
  BoxStep(*body);
  const double gap = body->points[1].x - body->points[0].x;
  EXPECT_LT(gap, 1);
  EXPECT_GT(body->points[0].x - body->points[0].oldX, 0);
  EXPECT_LT(body->points[1].x - body->points[1].oldX, 0);
}

TEST(SpacePull, MovesOneOfThePointsInUseTowardTheMiddle) {
  auto body = EmptyBody();
  body->pointCount = 1;
  body->points[0] = {1, 5, 0, 1, 5, 0};
  SeedRandom(7);
  SpacePull(*body, 0.01);
  EXPECT_DOUBLE_EQ(body->points[0].x, 0.9905);
  EXPECT_DOUBLE_EQ(body->points[0].y, 4.95);
  EXPECT_EQ(body->points[0].z, 0);
  EXPECT_EQ(body->points[0].oldX, 1);  // only the position jumps
  EXPECT_EQ(body->points[0].oldY, 5);

  // Three points in use of 201 slots: every pull lands on one of them, each of them in time.
  body->pointCount = 3;
  for (int i = 0; i < 3; ++i) body->points[i] = {1, 1, 1, 1, 1, 1};
  for (int k = 0; k < 60; ++k) SpacePull(*body, 0.5);
  for (int i = 0; i < 3; ++i) EXPECT_LT(body->points[i].x, 1) << i;
  EXPECT_EQ(body->points[3].x, 0);
}

TEST(BoxStep, TheHollowCubeSettlesOnTheFloorInsideTheBox) {
  auto body = EmptyBody();
  for (int i = 0; i < 4; ++i) BoxPreset(*body);
  ASSERT_EQ(body->preset, 4);
  SeedRandom(3);
  for (int step = 0; step < 3000; ++step) {
    if (step < 200 && step % 50 == 0) SpacePull(*body, 0.08);
    BoxStep(*body);
  }
  double lowest = 5;
  for (int32_t i = 0; i < body->pointCount; ++i) {
    const BoxPoint& p = body->points[i];
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
    EXPECT_LE(std::fabs(p.x), 5.01) << i;
    EXPECT_LE(std::fabs(p.y), 5.01) << i;
    EXPECT_LE(std::fabs(p.z), 5.01) << i;
    lowest = std::fmin(lowest, p.y);
  }
  // Thrown about by the pulls, then left alone: the links keep the cube whole, its top about 2.5
  // above the floor.
  EXPECT_GT(lowest, 2.0);
  EXPECT_LT(lowest, 3.0);
}

}  // namespace
