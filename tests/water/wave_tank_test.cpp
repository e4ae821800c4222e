/*
 * Tests wave_tank, a square grid of water heights and velocities: a left-button poke raises five
 * cells, each frame spreads the disturbance, the water is drawn as a mirrored grey top view and as
 * a 3D mesh, and a ring of balls floats on it, following the local slope while being pushed apart
 * and held inside a band away from the rim. The fixture builds and sets up a State, then enables
 * floating-point traps for the frames. Tilt fills the grid with a plane so that heights and slopes
 * have exact expected values. Single steps (WavePoke, TopView, TankMesh, BallHeight, SlopeWindow,
 * BallSeparation, BallStep) are called directly, and whole Frames are driven through injected
 * input.
 */
#include "water/wave_tank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/fp_env.h"
#include "platform/graph.h"
#include "platform/numbers.h"
#include "platform/test_hooks.h"
#include "tests/support/random_input.h"

namespace {

using wave_tank::Cell;
using wave_tank::State;

// A row, a column and the value expected there, used to list the few cells that are not zero.
struct CellValue {
  int r, c;
  double value;
};

class WaveTank : public ::testing::Test {
 protected:
  void SetUp() override {
    testhooks::EnterTestMode();
    s = std::make_unique<State>();
    wave_tank::Setup(*s);
    // This program keeps the run-time's floating-point traps: its frames must not trip them.
    EnableFloatTraps();
  }
  void TearDown() override {
    MaskFloatTraps();
    testhooks::ClearInput();
    CloseGraphWindow();
  }
  // Height rising by dx per column and dy per row, over the whole tank.
  void Tilt(double dx, double dy) {
    for (int r = 0; r < wave_tank::kSize; ++r)
      for (int c = 0; c < wave_tank::kSize; ++c) s->height[Cell(r, c)] = dx * c + dy * r;
  }
  std::unique_ptr<State> s;
};

TEST_F(WaveTank, PokeRaisesFiveCellsOnlyForTheLeftButtonAloneInsideTheView) {
  struct Case {
    int x, y, buttons;
    bool pokes;
  };
  // A poke lands only when x and y both lie from 6 to 144 and the buttons are exactly 1; a second
  // button, or bit 8 or 16, blocks it.
  const Case cases[] = {
      {6, 6, 1, true},       {144, 144, 1, true}, {5, 6, 1, false},  {6, 5, 1, false},
      {145, 6, 1, false},    {6, 145, 1, false},  {-6, 6, 1, false}, {6, 6, 1 | 8, false},
      {6, 6, 1 | 16, false}, {6, 6, 3, false},    {6, 6, 2, false},  {6, 6, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y << " buttons " << c.buttons);
    s->height.fill(0);
    // Every velocity is set to 0.25 so that any write to a velocity would show.
    s->velocity.fill(0.25);
    wave_tank::WavePoke(*s, c.x, c.y, c.buttons);
    std::vector<int32_t> raised;
    for (int32_t i = 0; i < wave_tank::kCells; ++i) {
      if (s->height[i] != 0) raised.push_back(i);
      ASSERT_EQ(s->velocity[i], 0.25);  // only heights are assigned
    }
    if (!c.pokes) {
      EXPECT_TRUE(raised.empty());
      continue;
    }
    // The grid is mirrored left to right: pointer x 6 hits column 144, and x 144 hits column 6.
    const int col = 150 - c.x;
    // The cells are listed in ascending index order, the order the scan above collects them: row y
    // - 1, then the three cells of row y, then row y + 1.
    const std::vector<int32_t> want = {Cell(c.y - 1, col), Cell(c.y, col - 1), Cell(c.y, col),
                                       Cell(c.y, col + 1), Cell(c.y + 1, col)};
    EXPECT_EQ(raised, want);
    for (int32_t i : raised) EXPECT_EQ(s->height[i], 2.0);
  }
}

TEST_F(WaveTank, OnePokeOnStillWaterStartsTheRipple) {
  // x 75 mirrors to column 150 - 75 = 75.
  testhooks::InjectMouse(75, 75, 1);  // the cell under the pointer: row 75, column 75
  ASSERT_TRUE(wave_tank::Frame(*s));
  // The poked heights are still exactly 2 after the frame, while each velocity equals 0.12375
  // times the sum of its four neighbours' heights minus four times its own. The neighbour (74, 75)
  // gets 0.12375 x (2 - 8) = -0.7425, a cell two away gets 0.12375 x 2 = 0.2475, and a diagonal
  // cell gets 0.12375 x 4 = 0.495.
  const CellValue heights[] = {
      {75, 75, 2.0}, {74, 75, 2.0}, {76, 75, 2.0}, {75, 74, 2.0}, {75, 76, 2.0}};
  const CellValue velocities[] = {
      {75, 75, 0},      {74, 75, -0.7425}, {76, 75, -0.7425}, {75, 74, -0.7425}, {75, 76, -0.7425},
      {73, 75, 0.2475}, {77, 75, 0.2475},  {75, 73, 0.2475},  {75, 77, 0.2475},  {74, 74, 0.495},
      {74, 76, 0.495},  {76, 74, 0.495},   {76, 76, 0.495},
  };
  std::vector<double> wantH(wave_tank::kCells, 0), wantV(wave_tank::kCells, 0);
  for (const CellValue& v : heights) wantH[Cell(v.r, v.c)] = v.value;
  for (const CellValue& v : velocities) wantV[Cell(v.r, v.c)] = v.value;
  for (int32_t i = 0; i < wave_tank::kCells; ++i) {
    // Index i is row i / 150 and column i % 150.
    SCOPED_TRACE(::testing::Message() << "row " << i / 150 << " column " << i % 150);
    ASSERT_EQ(s->height[i], wantH[i]);
    ASSERT_NEAR(s->velocity[i], wantV[i], 1e-15);
  }
  // The right button alone turns the camera and pokes nothing.
  testhooks::InjectMouse(100, 40, 2);
  // Pointer (100, 40) lies over cell (40, 50), the cell a left-button press there would raise.
  const double before = s->height[Cell(40, 50)];
  ASSERT_TRUE(wave_tank::Frame(*s));
  EXPECT_NE(s->camera.yaw, 0.0);
  EXPECT_EQ(s->height[Cell(40, 50)], before);
}

TEST_F(WaveTank, StillWaterKeepsTheRingAndABlackTopView) {
  // The balls start on a circle of radius 20 around (75, 75), the first at (95, 75). With twenty
  // balls, neighbours are 40 sin(9 degrees) = 6.2573 apart.
  const wave_tank::FloatBalls start = s->balls;
  EXPECT_EQ(start[0].x, 95);
  EXPECT_EQ(start[0].y, 75);
  for (int k = 0; k < wave_tank::kBalls; ++k) {
    const wave_tank::FloatBall& a = start[k];
    const wave_tank::FloatBall& b = start[(k + 1) % wave_tank::kBalls];
    EXPECT_NEAR(std::hypot(a.x - 75, a.y - 75), 20, 1e-13);
    EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y), 6.2573, 1e-4);
  }
  // With no disturbance, 30 frames move no ball at all: the comparison is exact.
  for (int frame = 0; frame < 30; ++frame) ASSERT_TRUE(wave_tank::Frame(*s));
  for (int k = 0; k < wave_tank::kBalls; ++k) {
    EXPECT_EQ(s->balls[k].x, start[k].x);
    EXPECT_EQ(s->balls[k].y, start[k].y);
  }
  const int page = testhooks::DrawPageIndex();
  EXPECT_EQ(testhooks::ShownPageIndex(), 1 - page);
  const Color blue = ColorFromRGB(0, 0, 255), white = ColorFromRGB(255, 255, 255),
              red = ColorFromRGB(255, 128, 128);
  // Still water has height 0 everywhere, which the top view draws as black, so every pixel inside
  // reads 0.
  for (int x = 1; x <= 150; ++x) {
    for (int y = 1; y <= 148; ++y)
      ASSERT_EQ(testhooks::PageValue(page, x, y), 0u) << x << ", " << y;
    // Rows 0 and 149 are not drawn (the mesh reaches y = 149 further right).
    EXPECT_EQ(testhooks::PageValue(page, x, 0), blue);
    if (x <= 100) {
      EXPECT_EQ(testhooks::PageValue(page, x, 149), blue);
    }
  }
  int whitePixels = 0, redPixels = 0;
  // Below row 160 lie the mesh and the balls; red here is (255, 128, 128).
  for (int y = 160; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      const Color c = testhooks::PageValue(page, x, y);
      whitePixels += c == white;
      redPixels += c == red;
    }
  }
  EXPECT_GT(whitePixels, 20000);  // the flat mesh fills the lower window
  EXPECT_GT(redPixels, 200);      // twenty wire spheres
}

TEST_F(WaveTank, MeshDrawsWhatLine3DDrawsAlsoWithEndsCutAtTheNearPlane) {
  for (int32_t i = 0; i < wave_tank::kCells; ++i) {
    const int r = i / 150, c = i % 150;
    // Only interior cells get a height; the rim rows and columns stay 0.
    if (r > 0 && r < 149 && c > 0 && c < 149) s->height[i] = 1.5 * std::sin(0.37 * r + 0.23 * c);
  }
  // Inside the view: much of the mesh lies behind the near plane, and ends just beyond it project
  // far outside the window.
  for (const Vec3 eye : {Vec3{0, -50, 50}, Vec3{10, -2, 20}, Vec3{-30, -3, -40}}) {
    SCOPED_TRACE(::testing::Message() << "eye " << eye.x << ", " << eye.y << ", " << eye.z);
    s->camera.position = eye;
    SelectDrawPage(0);
    ClearWindow();
    SetDrawColor(ColorFromRGB(255, 255, 255));
    for (int r = 1; r <= 148; ++r) {
      // Each row's first segment starts at x = -75 with height 0, the position of column 0.
      Vec3 p{-75, 0, r - 75.0};
      for (int c = 1; c <= 148; ++c) {
        const Vec3 q{c - 75.0, s->height[Cell(r, c)], r - 75.0};
        Line3D(s->camera, p, q);
        // From each node a unit segment runs in +z, toward the next row.
        Line3D(s->camera, q, {q.x, q.y, q.z + 1});
        p = q;
      }
    }
    SelectDrawPage(1);
    ClearWindow();
    wave_tank::TankMesh(*s);
    int drawn = 0;
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 800; ++x) {
        ASSERT_EQ(testhooks::PageValue(1, x, y), testhooks::PageValue(0, x, y)) << x << ", " << y;
        drawn += testhooks::PageValue(1, x, y) != 0;
      }
    }
    EXPECT_GT(drawn, 1000);
  }
}

// Grey is 255 times the height clamped to 0..255, drawn at x = 150 - column and y = row: 0.5 gives
// 127.5 and so 128 at x 149, 2 gives 255 at x 130, -1 gives 0 at x 2, and 0.2 gives 51 at x 110.
TEST_F(WaveTank, TopViewGreyLevelsAreClampedAndMirrored) {
  const CellValue cells[] = {{1, 1, 0.5}, {10, 20, 2.0}, {148, 148, -1.0}, {30, 40, 0.2}};
  for (const CellValue& v : cells) s->height[Cell(v.r, v.c)] = v.value;
  // A blue background makes any pixel TopView leaves unwritten differ from the expected grey.
  SetBackColor(ColorFromRGB(0, 0, 255));
  ClearWindow();
  wave_tank::TopView(*s);
  const int page = testhooks::DrawPageIndex();
  struct Pixel {
    int x, y, grey;
  };
  const Pixel pixels[] = {
      {149, 1, 128},  // 127.5 rounds to even
      {130, 10, 255}, {2, 148, 0},
      {110, 30, 51},  {150, 10, 0},  // column 0 and column 149 are black
      {1, 10, 0},     {75, 75, 0},
  };
  for (const Pixel& p : pixels) {
    EXPECT_EQ(testhooks::PageValue(page, p.x, p.y), ColorFromRGB(p.grey, p.grey, p.grey))
        << p.x << ", " << p.y;
  }
}

TEST_F(WaveTank, BallHeightAndSlopeFollowATiltedSurfaceAndSkipTheRim) {
  Tilt(0.01, 0.02);
  struct Case {
    double x, y;
    // The window holds 7 x 7 cells, and only cells with both neighbours inside the grid count. At
    // x 3.5, 21 differences of -0.02 give -0.42; at x 146.5, 28 give -0.56.
    double gx, gy;  // 49 central differences of -0.02 and -0.04 inside, fewer near the rim
  };
  const Case cases[] = {
      {75.2, 75.7, -0.98, -1.96},   {10.3, 20.4, -0.98, -1.96}, {10.7, 20.6, -0.98, -1.96},
      {3.5, 75, -0.42, -1.96},      {146.5, 75, -0.56, -1.96},  {75, 3.5, -0.98, -0.84},
      {146.5, 146.5, -0.56, -1.12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
    const wave_tank::FloatBall ball{c.x, c.y};
    // Fractional positions must also give the plane's exact height, so BallHeight's reading must
    // reproduce a plane.
    EXPECT_NEAR(wave_tank::BallHeight(*s, ball), 0.01 * c.x + 0.02 * c.y, 1e-14);  // the plane
    const wave_tank::Slope g = wave_tank::SlopeWindow(*s, ball);
    EXPECT_NEAR(g.gx, c.gx, 1e-13);
    EXPECT_NEAR(g.gy, c.gy, 1e-13);
  }
}

TEST_F(WaveTank, BallSeparationPushesOverlapsApart) {
  struct Case {
    wave_tank::FloatBall a, b;
    wave_tank::FloatBall wantA, wantB;
  };
  // Balls closer than 4 are pushed apart to 4, each moving half the shortfall. A pair at one point
  // splits along x by 2 each, and at the band's edge the second ball is held at 146.5 instead of
  // 148.
  const Case cases[] = {
      {{50, 60}, {53, 60}, {49.5, 60}, {53.5, 60}},  // 3 apart: each moves 0.5
      {{50, 60}, {50, 57}, {50, 60.5}, {50, 56.5}},
      {{50, 60}, {55, 60}, {50, 60}, {55, 60}},    // 5 apart: untouched
      {{50, 60}, {50, 60}, {48, 60}, {52, 60}},    // one point: apart along x
      {{146, 4}, {146, 4}, {144, 4}, {146.5, 4}},  // and held in the band
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a.x << ", " << c.a.y << " / " << c.b.x << ", " << c.b.y);
    // The other balls far from the pair and from each other.
    for (int k = 0; k < wave_tank::kBalls; ++k) s->balls[k] = {10.0 + 6 * k, 140};
    s->balls[3] = c.a;
    s->balls[11] = c.b;
    wave_tank::BallSeparation(*s);
    EXPECT_DOUBLE_EQ(s->balls[3].x, c.wantA.x);
    EXPECT_DOUBLE_EQ(s->balls[3].y, c.wantA.y);
    EXPECT_DOUBLE_EQ(s->balls[11].x, c.wantB.x);
    EXPECT_DOUBLE_EQ(s->balls[11].y, c.wantB.y);
    EXPECT_EQ(s->balls[0].x, 10);
  }
}

TEST_F(WaveTank, BallsDrivenToTheRimStayWhereEveryReadExists) {
  struct Case {
    double dx, dy;  // tilt; balls slide downhill
    double x, y;    // where they end
  };
  // With a tilt the ball slides downhill and stops at 3.5 or 146.5, the same band edge in both
  // axes.
  const Case cases[] = {
      {0.01, 0, 3.5, 75}, {-0.01, 0, 146.5, 75}, {0, 0.02, 75, 3.5}, {-0.05, -0.05, 146.5, 146.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "tilt " << c.dx << ", " << c.dy);
    Tilt(c.dx, c.dy);
    s->balls[0] = {75, 75};
    for (int step = 0; step < 400; ++step) {
      wave_tank::BallStep(*s, 0);
      const wave_tank::FloatBall& b = s->balls[0];
      // rnd(x) and rnd(y) within 0..148, rnd(x - 0.5) and rnd(y - 0.5) within 3..146.
      for (double v : {b.x, b.y}) {
        ASSERT_GE(RoundInt(v - 0.5), 3);
        ASSERT_LE(RoundInt(v - 0.5), 146);
        ASSERT_LE(RoundInt(v), 148);
      }
    }
    EXPECT_EQ(s->balls[0].x, c.x);
    EXPECT_EQ(s->balls[0].y, c.y);
  }
}

TEST_F(WaveTank, OnlyEscHeldAtTheEndOfAFrameEnds) {
  testhooks::InjectKeyCodes({27, 0, 107});
  EXPECT_TRUE(wave_tank::Frame(*s));
  EXPECT_TRUE(KeyWaiting());  // the key ring is never read
  testhooks::SetHeldKey(27, true);
  // The page changes with every frame that runs, so comparing it shows the final frame still ran.
  const int16_t page = s->page;
  EXPECT_FALSE(wave_tank::Frame(*s));
  EXPECT_NE(s->page, page);  // the frame that sees Esc held is still run and drawn
}

TEST_F(WaveTank, RandomInputEndsNoFrameWithARunTimeError) {
  testsupport::RandomInputPlan plan;
  plan.heldKeys = {37, 38, 39, 40, 65, 90};
  plan.keys = {{27}, {0, 107}, {'a'}};
  plan.maxHold = 40;
  auto frame = [this] { return wave_tank::Frame(*s); };
  // First over the top view and the window's corner, so the water is poked hard and often.
  plan.width = 160;
  plan.height = 160;
  plan.buttonSets = {1, 1, 1, 0, 2, 3, 1 | 8};
  ASSERT_EQ(testsupport::RunRandomInput(16, 1500, plan, frame), 1500);
  // The second run, seeded 17, covers the whole window with other button sets, including the
  // turning right button.
  plan.width = 800;
  plan.height = 600;
  plan.buttonSets = {0, 1, 2, 3, 4, 1 | 8, 2 | 16};
  ASSERT_EQ(testsupport::RunRandomInput(17, 1000, plan, frame), 1000);
  // After all this input, every ball must still lie within the band and every height must be
  // finite.
  for (const wave_tank::FloatBall& b : s->balls) {
    EXPECT_TRUE(b.x >= wave_tank::kBallLow && b.x <= wave_tank::kBallHigh);
    EXPECT_TRUE(b.y >= wave_tank::kBallLow && b.y <= wave_tank::kBallHigh);
  }
  for (double h : s->height) ASSERT_TRUE(std::isfinite(h));
}

}  // namespace
