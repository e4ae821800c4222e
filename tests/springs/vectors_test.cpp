#include "springs/vectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/graph.h"
#include "platform/test_hooks.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(VectorAngle, QuadrantsAxesAndZeroVector) {
  struct Case {
    double y, x, expected;
  };
  const Case cases[] = {
      {1, 0, kPi / 2},        {-1, 0, 1.5 * kPi},    {0, 0, 1.5 * kPi},
      {-0.0, 0, 1.5 * kPi},   {1, -0.0, kPi / 2},    {0, 1, 0},
      {0, -1, kPi},           {-1, 1, -kPi / 4},     {1, -1, 3 * kPi / 4},
      {-1, -1, 5 * kPi / 4},  {1, 1, kPi / 4},       {4, 3, std::atan(4.0 / 3.0)},
      {-1, 1e-300, -kPi / 2}, {1, -1e-300, kPi / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "y=" << c.y << " x=" << c.x);
    EXPECT_DOUBLE_EQ(VectorAngle(c.y, c.x), c.expected);
  }
}

TEST(MinMaxReal, StrictComparisonReturnsSecondOnTies) {
  struct Case {
    double a, b, min, max;
  };
  const Case cases[] = {{1, 2, 1, 2}, {2, 1, 1, 2}, {-3.5, -3.25, -3.5, -3.25}, {2, 2, 2, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(MinReal(c.a, c.b), c.min);
    EXPECT_EQ(MaxReal(c.a, c.b), c.max);
  }
  // Signed zeros compare equal, so the second argument comes back with its sign.
  EXPECT_FALSE(std::signbit(MinReal(-0.0, +0.0)));
  EXPECT_TRUE(std::signbit(MinReal(+0.0, -0.0)));
  EXPECT_FALSE(std::signbit(MaxReal(-0.0, +0.0)));
  EXPECT_TRUE(std::signbit(MaxReal(+0.0, -0.0)));
}

TEST(SignReal, SignsAndBothZeros) {
  struct Case {
    double a, expected;
  };
  const Case cases[] = {{2.5, 1}, {1e-300, 1}, {-1e-300, -1}, {-7, -1}, {0.0, 0}, {-0.0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    EXPECT_EQ(SignReal(c.a), c.expected);
  }
  EXPECT_EQ(SignReal(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(VectorOps, SubDotDistanceAndMakers) {
  const Vec2 a = MakeVector(4, 6);
  const Vec2 b = MakeVector(1, 2);
  const Vec2 d = VectorSub(a, b);
  EXPECT_EQ(d.x, 3);
  EXPECT_EQ(d.y, 4);
  EXPECT_EQ(VectorDot(a, b), 16);
  EXPECT_EQ(VectorDistance(a, b), 5);
  EXPECT_EQ(VectorDistance(b, a), 5);
  const PointState p = MakePointState(a, b);
  EXPECT_EQ(p.pos.x, 4);
  EXPECT_EQ(p.vel.y, 2);
}

TEST(VectorLength, RootedOnceInExtendedPrecision) {
  EXPECT_EQ(VectorLength(MakeVector(3, -4)), 5);
  EXPECT_EQ(VectorLength(MakeVector(-0.0, 0)), 0);
  // The squares of 2^600 overflow a double but not a long double.
  EXPECT_EQ(VectorLength(MakeVector(std::ldexp(3, 600), std::ldexp(4, 600))), std::ldexp(5, 600));
}

TEST(ArrowPush, ArrowCodesAndPositiveZeros) {
  struct Case {
    int key;
    double x, y;
  };
  const Case cases[] = {{72, 0, -1}, {80, 0, 1}, {75, -1, 0}, {77, 1, 0},
                        {0, 0, 0},   {13, 0, 0}, {32, 0, 0},  {72 + 256, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const Vec2 p = ArrowPush(c.key);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_FALSE(std::signbit(p.x) && p.x == 0);
    EXPECT_FALSE(std::signbit(p.y) && p.y == 0);
  }
}

TEST(RotateXY, TurnsFromTheOldPair) {
  double x = 3.25, y = -7.5;
  RotateXY(x, y, 0);
  EXPECT_EQ(x, 3.25);
  EXPECT_EQ(y, -7.5);

  // A quarter turn maps (1, 2) to (-2, 1): y' must use the old x, not the new one.
  x = 1;
  y = 2;
  RotateXY(x, y, kPi / 2);
  EXPECT_NEAR(x, -2, 1e-15);
  EXPECT_NEAR(y, 1, 1e-15);

  // Turning (3, 4) back by its own angle lays it on the +x axis.
  x = 3;
  y = 4;
  RotateXY(x, y, -VectorAngle(4, 3));
  EXPECT_NEAR(x, 5, 1e-14);
  EXPECT_NEAR(y, 0, 1e-14);
}

TEST(SpringBandCorners, CornersInDrawingOrder) {
  struct Case {
    const char* name;
    Vec2 start, end;
    double width;
    std::array<PixelPoint, 4> corners;
  };
  const Case cases[] = {
      {"horizontal", {100, 100}, {200, 100}, 64, {{{100, 68}, {100, 132}, {200, 132}, {200, 68}}}},
      // Coinciding ends: angle 3 pi / 2, a horizontal segment W long centred on the point.
      {"zero length", {50, 50}, {50, 50}, 64, {{{18, 50}, {82, 50}, {82, 50}, {18, 50}}}},
      {"downwards", {100, 100}, {100, 200}, 10, {{{105, 100}, {95, 100}, {95, 200}, {105, 200}}}},
      {"upwards", {100, 200}, {100, 100}, 10, {{{95, 200}, {105, 200}, {105, 100}, {95, 100}}}},
      {"leftwards", {200, 100}, {100, 100}, 10, {{{200, 105}, {200, 95}, {100, 95}, {100, 105}}}},
      // A 3-4-5 diagonal from a fractional start: corners round to the nearest pixel.
      {"diagonal", {10.3, 20.7}, {40.3, 60.7}, 10, {{{14, 18}, {6, 24}, {36, 64}, {44, 58}}}},
      // Exact half-pixel corners round to even: 0.5 -> 0, 1.5 -> 2, 4.5 -> 4, 101.5 -> 102.
      {"ties to even", {1.5, 2.5}, {101.5, 2.5}, 4, {{{2, 0}, {2, 4}, {102, 4}, {102, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = SpringBandCorners(c.start, c.end, c.width);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(got[i].x, c.corners[i].x) << "corner " << i + 1;
      EXPECT_EQ(got[i].y, c.corners[i].y) << "corner " << i + 1;
    }
  }
}

// The outline drawn through the window kit: a quarter of the band argument wide, light green,
// closed back onto the first corner, where the pen stays.
TEST(DrawSpringBand, QuarterWidthClosedOutlineEndingOnTheFirstCorner) {
  testhooks::EnterTestMode();
  OpenGraphWindow(3, 4, "band");
  // W = 64: corners (100, 68), (100, 132), (200, 132), (200, 68).
  DrawSpringBand(100, 100, 200, 100, 256);
  SetDrawColor(ColorFromRGB(255, 255, 255));
  DrawSegmentTo(100, 20);  // from wherever the band left the pen
  const testhooks::RgbImage page = testhooks::ReadPage(0);
  for (auto [x, y] : {std::pair{150, 68}, {150, 132}, {100, 100}, {200, 100}})
    EXPECT_TRUE(page.Is(x, y, 144, 238, 144)) << "edge at " << x << "," << y;
  for (auto [x, y] : {std::pair{150, 100}, {150, 36}, {150, 164}})
    EXPECT_TRUE(page.Is(x, y, 0, 0, 0)) << "nothing at " << x << "," << y;
  EXPECT_TRUE(page.Is(100, 40, 255, 255, 255)) << "pen not left on the first corner";
  CloseGraphWindow();
}

}  // namespace
