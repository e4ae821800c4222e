#include "water/wire_sphere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/graph.h"
#include "platform/test_hooks.h"

namespace {

struct Segment {
  Vec3 later, earlier;
};

std::vector<Segment> Segments(Vec3 centre, double radius, int n) {
  std::vector<Segment> out;
  ForEachWireSphereSegment(centre, radius, n, [&](Vec3 a, Vec3 b) { out.push_back({a, b}); });
  return out;
}

void ExpectAt(Vec3 got, Vec3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-12);
  EXPECT_NEAR(got.y, want.y, 1e-12);
  EXPECT_NEAR(got.z, want.z, 1e-12);
}

TEST(WireSphere, ThreeTrianglesThroughThePoleOverAHexagon) {
  const Vec3 c{3, -2, 5};
  const double r = 2.0;
  const std::vector<Segment> s = Segments(c, r, 3);
  ASSERT_EQ(s.size(), 9u);
  const Vec3 pole{3, -2, 7};
  const double ring = r * std::sqrt(3.0) / 2;
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const double a = k * std::numbers::pi / 3;
    // The two lower corners: height cz - r/2, on opposite sides along the direction at angle a.
    const Vec3 first{c.x + ring * std::cos(a), c.y + ring * std::sin(a), c.z - r / 2};
    const Vec3 second{c.x - ring * std::cos(a), c.y - ring * std::sin(a), c.z - r / 2};
    // Each segment runs from the later point back to the earlier one: P1-P0, P2-P1, P3-P2.
    ExpectAt(s[3 * k].later, first);
    ExpectAt(s[3 * k].earlier, pole);
    ExpectAt(s[3 * k + 1].later, second);
    ExpectAt(s[3 * k + 1].earlier, first);
    ExpectAt(s[3 * k + 2].later, pole);
    ExpectAt(s[3 * k + 2].earlier, second);
  }
  // Taken together the six lower corners are a regular hexagon: 60 degrees apart about the axis.
  std::vector<double> angles;
  for (int k = 0; k < 3; ++k) {
    for (const Vec3& p : {s[3 * k].later, s[3 * k + 1].later}) {
      angles.push_back(std::atan2(p.y - c.y, p.x - c.x));
    }
  }
  std::sort(angles.begin(), angles.end());
  for (size_t i = 1; i < angles.size(); ++i) {
    EXPECT_NEAR(angles[i] - angles[i - 1], std::numbers::pi / 3, 1e-12);
  }
}

TEST(WireSphere, TenDecagonsThroughBothPoles) {
  const Vec3 c{0, 0, 0};
  const std::vector<Segment> s = Segments(c, 2.0, 10);
  ASSERT_EQ(s.size(), 100u);
  for (int k = 0; k < 10; ++k) {
    ExpectAt(s[10 * k].earlier, {0, 0, 2});     // every circle starts at the top pole
    ExpectAt(s[10 * k + 4].later, {0, 0, -2});  // and passes the bottom one halfway
    ExpectAt(s[10 * k + 9].later, {0, 0, 2});   // and closes on the top pole
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(Length(s[10 * k + i].later), 2.0, 1e-12);
  }
  EXPECT_TRUE(Segments(c, 2.0, 0).empty());
}

class WireSphereWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    testhooks::EnterTestMode();
    OpenGraphWindow(3, 6, "TEST");
  }
  void TearDown() override { CloseGraphWindow(); }
};

// Counts the pixels of the drawing page that differ from its corner pixel.
int DrawnPixels() {
  const int page = testhooks::DrawPageIndex();
  const Color back = testhooks::PageValue(page, 0, 0);
  int drawn = 0;
  for (int y = 0; y <= WindowMaxY(); ++y) {
    for (int x = 0; x <= WindowMaxX(); ++x) drawn += testhooks::PageValue(page, x, y) != back;
  }
  return drawn;
}

TEST_F(WireSphereWindow, DrawsInFrontOfTheCameraAndNothingBehindIt) {
  FlyCamera cam;
  StartFlyCamera(cam, {{0, -500, 0}, 2.1, 1, 1.0, false});  // at (0, 0, -500) looking along +z
  SetDrawColor(15);
  ClearWindow();
  WireSphere(cam, {0, 0, -600}, 2.0, 10);  // wholly behind the camera
  EXPECT_EQ(DrawnPixels(), 0);
  WireSphere(cam, {0, 0, -480}, 2.0, 10);  // 20 in front: a ring about 80 pixels across
  EXPECT_GT(DrawnPixels(), 100);
  EXPECT_EQ(testhooks::PageValue(testhooks::DrawPageIndex(), 400, 300), 15u);  // the poles' axis
}

}  // namespace
