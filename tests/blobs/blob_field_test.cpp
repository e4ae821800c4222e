/*
 * Checks the blob field's pure helpers with worked values: the centre paths and the time each path
 * kind takes from a 16-bit frame counter, the squared-offset tables and the distance product built
 * from them, the gray-level and ratio-colour mappings with their ties-to-even rounding, the shell
 * band, and one voxel pass over a fresh volume field. Nothing is drawn; each test calls the
 * helpers directly and compares numbers.
 */
#include "blobs/blob_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

// At the time for counter 0 each listed slot lies exactly on an integer sample, so exact equality
// is safe here.
TEST(CenterPath, PositionsAtTimeZeroLandOnTheStatedSamples) {
  struct Case {
    BlobPaths paths;
    int slot;
    double x, y, z;
  };
  const Case cases[] = {
      {BlobPaths::PlaneGray, 0, 200, 400, 0},  {BlobPaths::PlaneGray, 1, 200, 280, 0},
      {BlobPaths::PlaneGray, 2, 200, 50, 0},   {BlobPaths::PlaneGray, 3, 200, 120, 0},
      {BlobPaths::PlaneColor, 1, 270, 200, 0}, {BlobPaths::PlaneColor, 3, 130, 200, 0},
      {BlobPaths::Volume, 1, 14, 20, 29},      {BlobPaths::Volume, 2, 28, 20, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "paths " << static_cast<int>(c.paths) << " slot " << c.slot);
    BlobCenters centers{};
    CenterPath(c.paths, BlobTime(c.paths, 0), centers);
    EXPECT_EQ(centers[c.slot].x, c.x);
    EXPECT_EQ(centers[c.slot].y, c.y);
    EXPECT_EQ(centers[c.slot].z, c.z);
  }
  BlobCenters centers{};
  // Colour slot 2 at time 0 is off-sample: x = 200 - 70 sin(pi/2 - 1.5) ≈ 195.05 and y = 200 - 140
  // sin(-1.5) ≈ 339.65, hence the tolerance.
  CenterPath(BlobPaths::PlaneColor, 0, centers);
  EXPECT_NEAR(centers[2].x, 195.05, 5e-3);
  EXPECT_NEAR(centers[2].y, 339.65, 5e-3);
}

// Every path against its formula in double precision at a time where no term vanishes: catches a
// swapped amplitude, rate, sign, wave or phase.
TEST(CenterPath, EveryCoordinateFollowsItsPath) {
  const double pi = std::acos(-1.0);
  // The plane paths take a time already scaled from the counter, so 0.37 is used directly as that
  // time.
  const double t = 0.37;  // program time
  auto s = [](double v) { return std::sin(v); };
  auto c = [](double v) { return std::cos(v); };
  BlobCenters g{}, k{}, v{};
  CenterPath(BlobPaths::PlaneGray, t, g);
  CenterPath(BlobPaths::PlaneColor, t, k);
  // The volume path's time equals the counter itself (see the -32768 case below), so n is a
  // counter value.
  const double n = 77;
  CenterPath(BlobPaths::Volume, n, v);
  struct Case {
    double got, want;
  };
  const Case cases[] = {
      {g[0].x, 200 + 150 * s(150 * t)},
      {g[0].y, 200 + 200 * c(200 * t)},
      {g[1].x, 200 - 100 * s(100 * t)},
      {g[1].y, 200 + 80 * c(80 * t)},
      {g[2].x, 200 + 125 * s(125 * t)},
      {g[2].y, 200 - 150 * c(150 * t)},
      {g[3].x, 200 - 90 * s(90 * t)},
      {g[3].y, 200 - 80 * c(80 * t)},
      {k[1].x, 200 + 70 * s(t + pi / 2)},
      {k[1].y, 200 + 140 * s(2 * t)},
      {k[2].x, 200 - 70 * s(t + pi / 2 - 1.5)},
      {k[2].y, 200 - 140 * s(2 * t - 1.5)},
      {k[3].x, 200 - 70 * s(t + pi / 2)},
      {k[3].y, 200 - 140 * s(2 * t)},
      {v[0].x, 20 + 4 * s(2 * n / 150 + pi / 3)},
      {v[0].y, 20 - 6 * s(3 * n / 150 - pi / 3)},
      {v[0].z, 20 + 6 * s(3 * n / 150 + pi / 2)},
      {v[1].x, 20 - 6 * s(2 * n / 100 + pi / 2)},
      {v[1].y, 20 + 9 * s(3 * n / 100)},
      {v[1].z, 20 + 9 * s(3 * n / 100 + pi / 2)},
      {v[2].x, 20 + 8 * s(2 * n / 50 + pi / 2)},
      {v[2].y, 20 + 12 * s(3 * n / 50)},
      {v[2].z, 20 - 12 * s(3 * n / 50 + pi / 2)},
      {v[3].x, 20 - 10 * s(2 * n / 50 + pi / 3)},
      {v[3].y, 20 - 15 * s(3 * n / 50)},
      {v[3].z, 20 + 15 * s(3 * n / 50 + pi / 3)},
      {v[4].x, 20 + 12 * s(2 * n / 150 + pi / 3)},
      {v[4].y, 20 - 18 * s(3 * n / 50)},
      {v[4].z, 20 - 18 * s(3 * n / 150 + pi / 3)},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_NEAR(cases[i].got, cases[i].want, 1e-9) << i;
}

TEST(CenterPath, VolumeCentresStayInsideTheGridForEveryCount) {
  // Every int16 counter is tried. The widest term is slot 4's y amplitude of 18, so 20 ± 18 sets
  // the 2..38 bounds.
  for (int n = -32768; n <= 32767; ++n) {
    BlobCenters v{};
    CenterPath(BlobPaths::Volume, BlobTime(BlobPaths::Volume, static_cast<int16_t>(n)), v);
    for (const BlobCenter& c : v) {
      ASSERT_TRUE(c.x >= 2 && c.x <= 38 && c.y >= 2 && c.y <= 38 && c.z >= 2 && c.z <= 38) << n;
    }
  }
}

// Incrementing 32767 wraps to -32768, so the gray time jumps from 32767/1200 ≈ 27.306 to
// -32768/1200 ≈ -27.307.
TEST(FrameCounter, WrapsAfter32767AndTheTimeJumps) {
  EXPECT_EQ(NextFrameCount(0), 1);
  EXPECT_EQ(NextFrameCount(32767), -32768);
  EXPECT_EQ(NextFrameCount(-1), 0);
  EXPECT_NEAR(BlobTime(BlobPaths::PlaneGray, 32767), 27.306, 1e-3);
  EXPECT_NEAR(BlobTime(BlobPaths::PlaneGray, -32768), -27.307, 1e-3);
  EXPECT_NEAR(BlobTime(BlobPaths::PlaneColor, -32768), -1092.27, 1e-2);
  EXPECT_EQ(BlobTime(BlobPaths::Volume, -32768), -32768);
}

TEST(OffsetSquares, TablesHoldSquaredOffsetsAndTheProductMultipliesThem) {
  BlobCenters centers{};
  centers[0] = {1.5, 2.25, 0};
  centers[1] = {0, 0, 0};
  centers[2] = {3, 1, 0};
  centers[3] = {0.5, 0.5, 0};
  OffsetSquares2 t{};
  // Each table entry is the squared offset of a sample index from a centre: dx[0][3] = (3 - 1.5)²
  // = 2.25 and dy[0][0] = 2.25² = 5.0625, which sum to 7.3125.
  FillOffsetSquares(centers, 0, 3, t);
  EXPECT_EQ(t.dx[0][3], 2.25);
  EXPECT_EQ(t.dy[0][0], 5.0625);
  EXPECT_EQ(t.dx[2][399], 396.0 * 396.0);
  EXPECT_EQ(SquaredDistance(t, 0, 3, 0), 7.3125);
  // Sample (1, 1): 0.25 + 1.5625, 2, 4 + 0, 0.5.
  EXPECT_EQ(DistanceProduct(t, 1, 1), 1.8125 * 2 * 4 * 0.5);

  // Slots outside first..last are left alone.
  OffsetSquares2 u{};
  // Slot 0 is outside 1..3, so its row keeps the zero the table was initialised with.
  FillOffsetSquares(centers, 1, 3, u);
  EXPECT_EQ(u.dx[0][3], 0);

  BlobCenters c3{};
  c3[0] = {1, 2, 3.5};
  OffsetSquares3 v{};
  FillOffsetSquares(c3, v);
  // The 3D offsets follow the same rule: (5 - 1)² = 16, (5 - 2)² = 9 and (5 - 3.5)² = 2.25, which
  // sum to 27.25.
  EXPECT_EQ(v.d[0][5].dx2, 16);
  EXPECT_EQ(v.d[0][5].dy2, 9);
  EXPECT_EQ(v.d[0][5].dz2, 2.25);
  EXPECT_EQ(SquaredDistance(v, 0, 5, 5, 5), 27.25);
}

// The cases fit level = round(512 - p / 1e14), clamped to 0..255. For example, 1e14 * 300 gives
// 212, and 2.995e16 gives 212.5, which rounds to the even 212.
TEST(GrayLevel, WhiteNearBlackFarRampBetweenTiesToEven) {
  struct Case {
    double p;
    int level;
  };
  const Case cases[] = {
      {0, 255},          {1e14 * 256, 255},                   // 256
      {1e14 * 257, 255}, {1e14 * 300, 212}, {2.995e16, 212},  // 212.5: ties to even
      {3.005e16, 212},                                        // 211.5
      {1e14 * 511.6, 0}, {1e14 * 512.6, 0},                   // -0.6 rounds to -1
      {1e22, 0},                                              // the raster's corners
      {1e300, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GrayLevel(c.p), c.level) << c.p;
}

TEST(RatioColor, ComponentsCarryOverZeroProductsAndClamp) {
  struct Case {
    double d1, d2, d3, k;
    RatioColorState after;
  };
  // One run of samples, each starting from the previous one's components.
  const Case cases[] = {
      {1, 2, 4, 100, {200, 12.5, 50}},
      {0, 4, 9, 100, {200, 0, 50}},     // on centre 1: red and blue carried, green 0
      {4, 0, 9, 100, {200, 0, 0}},      // on centre 2: red and green carried, blue 0
      {4, 16, 0, 100, {0, 0, 0}},       // on centre 3: red 0
      {1, 1, 1, 1e6, {255, 255, 255}},  // clamped
      {0, 0, 5, 100, {255, 255, 255}},  // two zeros: every product 0, all carried
      {1e3, 1e3, 1e3, 12000, {12, 12, 12}},
  };
  // One state runs through every case, so each row's expected components depend on the rows before
  // it, and reordering the rows changes the expectations.
  RatioColorState c;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& e = cases[i];
    RatioColor(c, e.d1, e.d2, e.d3, e.k);
    EXPECT_EQ(c.red, e.after.red) << i;
    EXPECT_EQ(c.green, e.after.green) << i;
    EXPECT_EQ(c.blue, e.after.blue) << i;
  }
}

TEST(RatioColor, RoundsComponentsToNearestTiesToEven) {
  struct Case {
    double v;
    int rounded;
  };
  const Case cases[] = {{0, 0},        {0.5, 0},     {1.5, 2},  {2.5, 2},
                        {254.49, 254}, {254.5, 254}, {255, 255}};
  for (const Case& c : cases) EXPECT_EQ(RoundComponent(c.v), c.rounded) << c.v;
}

TEST(ShellBand, StrictlyBetweenAQuarterAndAHalf) {
  struct Case {
    double p;
    bool in;
  };
  // Both ends are excluded: 0.25e12 and 0.5e12 fall outside the band, while values just inside
  // either end fall in it.
  const Case cases[] = {{0, false},     {0.25e12, false},     {0.2500001e12, true},
                        {0.4e12, true}, {0.4999999e12, true}, {0.5e12, false},
                        {1e20, false}};
  for (const Case& c : cases) EXPECT_EQ(ShellBand(c.p), c.in) << c.p;
}

TEST(VoxelPass, FirstFrameBandSkipsTheCentresAndRunsInVoxelOrder) {
  BlobVolumeField f;
  std::vector<int> order;
  bool centre1 = false, centre2 = false;
  // The index (z * 40 + y) * 40 + x is the voxel's position in a z-outermost scan, so a sorted
  // list proves that order.
  const int drawn = VoxelPass(f, [&](int x, int y, int z, const RatioColorState& c) {
    order.push_back((z * 40 + y) * 40 + x);
    centre1 |= x == 14 && y == 20 && z == 29;
    centre2 |= x == 28 && y == 20 && z == 8;
    EXPECT_TRUE(c.red >= 0 && c.red <= 255 && c.green >= 0 && c.green <= 255 && c.blue >= 0 &&
                c.blue <= 255);
  });
  EXPECT_EQ(drawn, static_cast<int>(order.size()));
  EXPECT_GT(drawn, 2000);  // about 2,200
  EXPECT_LT(drawn, 2400);
  // The distance product is zero on a centre, which lies outside the band, so the pass never
  // reports either centre.
  EXPECT_FALSE(centre1);
  EXPECT_FALSE(centre2);
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  EXPECT_EQ(f.n, 0);  // the program counts the frame, not the pass
  EXPECT_EQ(f.centers[1].x, 14);
  EXPECT_EQ(DistanceProduct(f.table, 14, 20, 29), 0);
}

}  // namespace
