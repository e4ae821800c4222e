// The fluid solver on small fixtures whose figures are worked out by hand.
#include "fluids/density_relaxation.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <vector>

#include "fluids/start_block.h"

namespace {

using P2 = FluidParticle<Vec2>;

// Liquid settings (h 33, k 0.004, kNear 0.04, rest density 20) without gravity.
FluidParams2 Still() {
  FluidParams2 p = LiquidBoxParams();
  p.gravity = {0, 0};
  return p;
}

std::vector<P2> AtRest(std::initializer_list<Vec2> points) {
  std::vector<P2> ps(points.size());
  size_t i = 0;
  for (Vec2 v : points) MakeFluidParticle(ps[i++], v, v, 4, 3);
  return ps;
}

// Stages 2 to 4 on fresh densities; the links they recorded.
NeighbourLinks ScanAndRelax(std::vector<P2>& ps, const FluidParams2& params) {
  const int32_t n = static_cast<int32_t>(ps.size());
  NeighbourLinks links(n);
  for (P2& p : ps) p.density = p.nearDensity = 0;
  NeighbourScan(ps.data(), n, links, params.h);
  FluidPressures(ps.data(), n, params);
  FluidRelaxation(ps.data(), n, links);
  return links;
}

// Two particles 11 apart: q = 2/3, so density 4/9 and near density 8/27 each; pressure
// 0.004 (4/9 - 20) = -0.704/9, near pressure 0.04 * 8/27; D = 2 p q + 2 pn q^2 = -22.784/243:
// the pair is pulled together by |D|.
TEST(DensityRelaxationPair, DensitiesPressuresAndRelaxationOfAPairElevenApart) {
  std::vector<P2> ps = AtRest({{100, 200}, {111, 200}});
  const NeighbourLinks links = ScanAndRelax(ps, Still());
  for (const P2& p : ps) {
    EXPECT_NEAR(p.density, 4.0 / 9, 1e-15);
    EXPECT_NEAR(p.nearDensity, 8.0 / 27, 1e-15);
    EXPECT_NEAR(p.pressure, -0.704 / 9, 1e-15);
    EXPECT_NEAR(p.nearPressure, 0.32 / 27, 1e-15);
  }
  ASSERT_EQ(links.linkCount[0], 1);
  EXPECT_EQ(links.linkCount[1], 0);  // the pair sits among the lower index's links only
  EXPECT_EQ(links.Of(0)[0].i, 0);
  EXPECT_EQ(links.Of(0)[0].j, 1);
  EXPECT_DOUBLE_EQ(links.Of(0)[0].r, 11);
  const double D = -22.784 / 243;
  EXPECT_NEAR(ps[1].shift.x, D, 1e-15);
  EXPECT_NEAR(ps[0].shift.x, -D, 1e-15);
  EXPECT_EQ(ps[0].shift.y, 0);
}

// Viscosity uses j's coefficients (beta 3, sigma 4): closing speed 1 gives
// I = (3 + 4) (2/3) / 10, split half and half on vel and shift; receding pairs get nothing.
// A pair 11 apart (q = 2/3) closing at u: I = (3 u^2 + 4 u) q / 10 with j's coefficients, half to
// each, but never more than u, so the fastest approach is brought to rest and never reversed.
TEST(DensityRelaxationPair, ViscousImpulseOnlyWhenApproachingAndAtMostTheClosingSpeed) {
  struct Case {
    double u;
    double half;  // I / 2
  } cases[] = {
      {1.0, 7.0 * (2.0 / 3) / 10 / 2},
      {-1.0, 0},                                              // receding: nothing
      {3.5, (3 * 3.5 * 3.5 + 4 * 3.5) * (2.0 / 3) / 10 / 2},  // just below the cap
      {20.0, 10.0},                                           // capped: the pair ends at rest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.u);
    std::vector<P2> ps = AtRest({{100, 200}, {111, 200}});
    ps[1].viscLinear = 4;
    ps[1].viscQuadratic = 3;
    ps[0].viscLinear = 1000;  // i's own coefficients play no part
    const NeighbourLinks links = ScanAndRelax(ps, Still());
    const Vec2 s0 = ps[0].shift, s1 = ps[1].shift;
    ps[0].vel = {c.u, 0};
    ps[1].vel = {0, 0};
    ViscousImpulse(ps.data(), 2, links);
    EXPECT_NEAR(ps[0].vel.x, c.u - c.half, 1e-14);
    EXPECT_NEAR(ps[1].vel.x, c.half, 1e-14);
    EXPECT_NEAR(ps[0].shift.x, s0.x - c.half, 1e-14);
    EXPECT_NEAR(ps[1].shift.x, s1.x + c.half, 1e-14);
  }
}

TEST(DensityRelaxationPair, PairsAtOrBeyondTheRadiusAreNotNeighbours) {
  struct Case {
    const char* name;
    Vec2 b;
  } cases[] = {
      {"exactly h apart", {33, 0}},
      {"within h on one axis, farther in distance", {30, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<P2> ps = AtRest({{0, 0}, c.b});
    const NeighbourLinks links = ScanAndRelax(ps, Still());
    EXPECT_EQ(links.linkCount[0], 0);
    EXPECT_EQ(ps[0].density, 0);
    EXPECT_EQ(ps[1].density, 0);
  }
}

// 131 particles on a line 0.1 apart, all within h of each other: particle 0 records only its first
// 128 pairs (j = 1 .. 128), yet all 130 count in its density; particle 1's links follow at once,
// also capped; the last has none.
TEST(DensityRelaxationPair, LinkCapKeepsLowestJAndStillCountsTheRest) {
  std::vector<P2> ps(131);
  for (int k = 0; k < 131; ++k) MakeFluidParticle(ps[k], Vec2{k * 0.1, 0}, Vec2{k * 0.1, 0}, 4, 3);
  const NeighbourLinks links = ScanAndRelax(ps, Still());
  ASSERT_EQ(links.linkCount[0], LinkCap);
  for (int l = 0; l < LinkCap; ++l) EXPECT_EQ(links.Of(0)[l].j, l + 1);
  ASSERT_EQ(links.linkCount[1], LinkCap);
  EXPECT_EQ(links.first[1], LinkCap);
  EXPECT_EQ(links.Of(1)[0].i, 1);
  EXPECT_EQ(links.Of(1)[LinkCap - 1].j, LinkCap + 1);
  EXPECT_EQ(links.linkCount[130], 0);
  long double expected = 0;
  for (int k = 1; k <= 130; ++k) expected += std::pow(1.0L - k * 0.1L / 33, 2);
  EXPECT_NEAR(ps[0].density, static_cast<double>(expected), 1e-12);
}

// A link table made for fewer particles than the step is given stops the program with a message
// instead of writing past its end.
TEST(DensityRelaxationDeathTest, LinkTableTooSmallForTheParticlesStopsTheProgram) {
  std::vector<P2> ps = AtRest({{0, 0}, {1, 0}, {2, 0}});
  NeighbourLinks links(2);
  EXPECT_DEATH(NeighbourScan(ps.data(), 3, links, 33.0), "links for 2 only");
}

// Coincident particles count in each other's densities with q = 1 but exchange nothing, even
// approaching, and raise no floating-point exception.
TEST(DensityRelaxationPair, CoincidentParticlesExchangeNothing) {
  // Both predicted at (51, 50), moving towards each other.
  std::vector<P2> ps = AtRest({{50, 50}, {52, 50}});
  NeighbourLinks links(2);
  ps[0].prev = {49, 50};
  ps[1].prev = {53, 50};
  std::feclearexcept(FE_ALL_EXCEPT);
  DensityRelaxation(ps.data(), 2, links, Still(), true, SoftWallStage<Vec2>{0, 597}, NoMouse{});
  EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW));
  EXPECT_EQ(ps[0].density, 1);
  EXPECT_EQ(ps[1].density, 1);
  EXPECT_EQ(ps[0].shift.x, 0);
  EXPECT_EQ(ps[1].shift.x, 0);
  EXPECT_EQ(ps[0].pos.x, 51);
  EXPECT_EQ(ps[0].vel.x, 1);  // no viscous impulse either
  EXPECT_EQ(ps[1].vel.x, -1);
}

TEST(DensityRelaxationStep, LoneParticleFallsAndMeetsTheSoftWall) {
  FluidParams2 params = LiquidBoxParams();
  std::vector<P2> ps = AtRest({{-4, 600}});
  NeighbourLinks links(1);
  DensityRelaxation(ps.data(), 1, links, params, true, SoftWallStage<Vec2>{0, 597}, NoMouse{});
  // Half the depth beyond each side, plus gravity; nothing clamped.
  EXPECT_EQ(ps[0].pos.x, -4);
  EXPECT_DOUBLE_EQ(ps[0].shift.x, 2);
  EXPECT_DOUBLE_EQ(ps[0].shift.y, -0.01 - 1.5);
  DensityRelaxation(ps.data(), 1, links, params, true, SoftWallStage<Vec2>{0, 597}, NoMouse{});
  EXPECT_DOUBLE_EQ(ps[0].pos.x, -4 + 2 + 2);  // shift applied, then the velocity it gave again
  DensityRelaxation(ps.data(), 0, links, params, true, SoftWallStage<Vec2>{0, 597}, NoMouse{});
}

TEST(SoftWall, EachAxisOnItsOwn) {
  Vec3 shift{1, 1, 1};
  SoftWall(Vec3{-4, 260, 100}, 0, 250, shift);
  EXPECT_EQ(shift.x, 3);
  EXPECT_EQ(shift.y, -4);
  EXPECT_EQ(shift.z, 1);
  Vec3 edge{};
  SoftWall(Vec3{0, 250, 0}, 0, 250, edge);  // on the bounds: strict tests, nothing
  EXPECT_EQ(edge.x, 0);
  EXPECT_EQ(edge.y, 0);
}

TEST(DensityColour, HueCircleIncludingTiesAndDensitiesOfThirteenAndMore) {
  struct Case {
    double density;
    FluidColour c;
  } cases[] = {
      {0, {1, 0, 0}},
      {0.5, {1, 0, 0}},
      {1.5, {1, 0, 1}},
      {2, {1, 0, 1}},
      {3, {0, 0, 1}},
      {4.4, {0, 0, 1}},
      {5, {0, 1, 1}},
      {6, {0, 1, 0}},
      {7, {0, 1, 0}},
      {8, {1, 1, 0}},
      {9, {1, 1, 0}},
      {10, {1, 0, 0}},
      {11, {1, 0, 1}},
      {12.5, {1, 0, 1}},
      // Beyond the table the hue circle goes on: 13 and 14 blue, 15 cyan, 16 and 17 green ...
      {13, {0, 0, 1}},
      {13.5, {0, 0, 1}},
      {15, {0, 1, 1}},
      {17, {0, 1, 0}},
      {20, {1, 0, 0}},
      {1727, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.density);
    FluidColour got = DensityColour(c.density);
    EXPECT_EQ(got.r, c.c.r);
    EXPECT_EQ(got.g, c.c.g);
    EXPECT_EQ(got.b, c.c.b);
  }
  // The tint raises red only: blue to magenta, cyan to white, green to yellow.
  FluidColour cyan = ViscosityTint(FluidColour{0, 1, 1});
  EXPECT_EQ(cyan.r, 1);
  EXPECT_EQ(cyan.g, 1);
  EXPECT_EQ(cyan.b, 1);
}

TEST(FluidParamsTable, RadiusAndStiffnessesFollowFromBase) {
  struct Case {
    const char* name;
    double h, k, kNear, rest;
  } cases[] = {{"cube", 30, 0.003, 0.03, 15}, {"liquid", 33, 0.004, 0.04, 20}};
  const FluidParams3 gl = FluidCubeGlParams(), wire = FluidCubeWireParams();
  const FluidParams2 liquids[] = {LiquidFunnelParams(), LiquidBoxParams(),
                                  LiquidBoxInviscidParams()};
  for (const FluidParams3& p : {gl, wire}) {
    EXPECT_EQ(p.h, cases[0].h);
    EXPECT_EQ(p.k, cases[0].k);
    EXPECT_EQ(p.kNear, cases[0].kNear);
    EXPECT_EQ(p.restDensity, cases[0].rest);
  }
  for (const FluidParams2& p : liquids) {
    EXPECT_EQ(p.h, cases[1].h);
    EXPECT_EQ(p.k, cases[1].k);
    EXPECT_EQ(p.kNear, cases[1].kNear);
    EXPECT_EQ(p.restDensity, cases[1].rest);
  }
  EXPECT_FALSE(LiquidBoxInviscidParams().viscosityStage);
  EXPECT_TRUE(LiquidFunnelParams().viscosityTint);
  EXPECT_FALSE(LiquidBoxParams().viscosityTint);
}

// 13 to a row (twelve steps of 125/12 from 62.5 stay below 187.5), 13 rows a layer, 10 full
// layers and 38 particles of an eleventh.
TEST(StartBlock3D, CubeLayout) {
  std::vector<FluidParticle<Vec3>> ps(1728);
  StartBlock(ps.data(), 1728, 4, 3);
  EXPECT_EQ(ps[0].pos.x, 62.5);
  EXPECT_EQ(ps[12].pos.x, 187.49999999999997);
  EXPECT_EQ(ps[13].pos.x, 62.5);
  EXPECT_EQ(ps[169].pos.z, 62.5 + 125.0 / 12);
  const Vec3 last = ps[1727].pos;
  EXPECT_NEAR(last.x, 177.08, 0.005);
  EXPECT_NEAR(last.y, 83.33, 0.005);
  EXPECT_NEAR(last.z, 166.67, 0.005);
  EXPECT_EQ(ps[1727].prev.z, last.z);
  EXPECT_EQ(ps[1727].viscQuadratic, 3);
}

}  // namespace
