// The still-water lattice: springs, integration, the edge clamps, the push and pull, and the dots
// program driven headless.
#include "water/still_water_lattice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <utility>

#include "platform/fp_env.h"
#include "platform/graph.h"
#include "platform/test_hooks.h"
#include "tests/support/random_input.h"
#include "water/still_water_dots.h"

namespace {

using still_water::Lattice;
using still_water::LatticePass;
using still_water::LatticePushPull;
using still_water::StartLattice;

double MaxShift(const Lattice& a, const Lattice& b) {
  double most = 0;
  for (int i = 0; i < a.nx; ++i) {
    for (int j = 0; j < a.ny; ++j) {
      most = std::max({most, std::abs(a.x[j][i] - b.x[j][i]), std::abs(a.y[j][i] - b.y[j][i])});
    }
  }
  return most;
}

// The pass as plainly written, over a table indexed [column][row]: interior nodes P row by row,
// each changing its neighbours Q within two steps; then integration and the edge clamps.
struct PlainLattice {
  double x[20][20], y[20][20], vx[20][20], vy[20][20];
};
void PlainPass(PlainLattice& p, const Lattice& shape) {
  const int nx = shape.nx, ny = shape.ny;
  for (int j = 1; j <= ny - 2; ++j) {
    for (int i = 1; i <= nx - 2; ++i) {
      for (int jj = std::max(0, j - 2); jj <= std::min(ny - 1, j + 2); ++jj) {
        for (int ii = std::max(0, i - 2); ii <= std::min(nx - 1, i + 2); ++ii) {
          if (ii == i && jj == j) continue;
          const double dx = p.x[ii][jj] - p.x[i][j], dy = p.y[ii][jj] - p.y[i][j];
          const double f =
              (shape.rest[std::abs(ii - i)][std::abs(jj - j)] - std::sqrt(dx * dx + dy * dy)) *
              1e-6;
          p.vx[ii][jj] += f * dx;
          p.vy[ii][jj] += f * dy;
        }
      }
    }
  }
  for (int j = 1; j <= ny - 2; ++j) {
    for (int i = 1; i <= nx - 2; ++i) {
      p.x[i][j] += p.vx[i][j];
      p.y[i][j] += p.vy[i][j];
      p.vx[i][j] *= 0.999;
      p.vy[i][j] *= 0.999;
    }
  }
  for (int i = 0; i <= nx - 2; ++i) {
    if (p.y[i][1] < 0) p.y[i][1] = 0;
    if (p.y[i][ny - 2] > shape.bottom) p.y[i][ny - 2] = shape.bottom;
  }
  for (int j = 0; j <= ny - 2; ++j) {
    if (p.x[1][j] < 0) p.x[1][j] = 0;
    if (p.x[nx - 2][j] > shape.right) p.x[nx - 2][j] = shape.right;
  }
}

// The row-at-a-time pass adds into each node in the same order as the plain one: identical bits,
// on a rippling lattice of odd sizes, pushed past its edges.
TEST(StillWaterLattice, PassMatchesThePlainLoopsBitForBit) {
  for (const auto& [nx, ny] : {std::pair{15, 15}, std::pair{7, 19}, std::pair{20, 4}}) {
    SCOPED_TRACE(::testing::Message() << nx << " x " << ny);
    auto l = std::make_unique<Lattice>();
    StartLattice(*l, nx, ny, 30, 30.0 * (nx - 1) - 5, 30.0 * (ny - 1) - 5);
    std::mt19937 rng(nx * 100 + ny);
    std::uniform_real_distribution<double> kick(-9, 9);
    for (int i = 1; i <= nx - 2; ++i) {
      for (int j = 1; j <= ny - 2; ++j) {
        l->x[j][i] += kick(rng);
        l->y[j][i] += kick(rng);
        l->vx[j][i] = kick(rng) / 10;
      }
    }
    l->x[0][0] = l->x[0][1];  // a border node on top of a neighbour: no force, no division
    l->y[0][0] = l->y[0][1];
    auto plain = std::make_unique<PlainLattice>();
    for (int i = 0; i < nx; ++i) {
      for (int j = 0; j < ny; ++j) {
        plain->x[i][j] = l->x[j][i];
        plain->y[i][j] = l->y[j][i];
        plain->vx[i][j] = l->vx[j][i];
        plain->vy[i][j] = l->vy[j][i];
      }
    }
    for (int pass = 0; pass < 30; ++pass) {
      LatticePass(*l);
      PlainPass(*plain, *l);
    }
    for (int i = 0; i < nx; ++i) {
      for (int j = 0; j < ny; ++j) {
        ASSERT_EQ(l->x[j][i], plain->x[i][j]) << i << "," << j;
        ASSERT_EQ(l->y[j][i], plain->y[i][j]) << i << "," << j;
        ASSERT_EQ(l->vx[j][i], plain->vx[i][j]) << i << "," << j;
        ASSERT_EQ(l->vy[j][i], plain->vy[i][j]) << i << "," << j;
      }
    }
  }
}

TEST(StillWaterLattice, RestLengthsAndStartLayout) {
  auto l = std::make_unique<Lattice>();
  StartLattice(*l, 15, 15, 30, 468, 468);
  const double expected[3][3] = {{0, 30, 60}, {30, 42.42642, 67.08204}, {60, 67.08204, 84.85284}};
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b) EXPECT_NEAR(l->rest[a][b], expected[a][b], 1e-12) << a << b;
  }
  EXPECT_EQ(l->x[3][14], 420);
  EXPECT_EQ(l->y[3][14], 90);
  EXPECT_EQ(l->vx[3][14], 0);
}

// At rest every spring is at its length up to the six-decimal factors: a thousand passes move no
// node by as much as a tenth of a pixel, and the border never moves.
TEST(StillWaterLattice, AtRestBarelyMoves) {
  auto l = std::make_unique<Lattice>();
  StartLattice(*l, 15, 15, 30, 468, 468);
  const Lattice start = *l;
  for (int pass = 0; pass < 1000; ++pass) LatticePass(*l);
  EXPECT_LT(MaxShift(*l, start), 0.1);
  for (int k = 0; k < 15; ++k) {
    EXPECT_EQ(l->x[k][0], start.x[k][0]);
    EXPECT_EQ(l->y[k][14], start.y[k][14]);
    EXPECT_EQ(l->y[14][k], start.y[14][k]);
  }
}

// A stretched spring pulls the neighbour back: the node moved out is pulled toward its place by
// its neighbours, and its neighbours toward it. Border nodes exert no force on anyone.
TEST(StillWaterLattice, SpringsActOnTheNeighbourOnly) {
  auto l = std::make_unique<Lattice>();
  auto moved = std::make_unique<Lattice>();
  StartLattice(*l, 9, 9, 30, 500, 500);
  *moved = *l;
  moved->x[4][4] += 6;
  LatticePass(*l);
  LatticePass(*moved);
  EXPECT_LT(moved->vx[4][4], l->vx[4][4]) << "pulled back by its neighbours";
  EXPECT_GT(moved->vx[4][5], l->vx[4][5]) << "right neighbour pushed on (compressed)";
  EXPECT_GT(moved->vx[4][3], l->vx[4][3]) << "left neighbour pulled along";

  // A displaced border node changes nothing inside.
  StartLattice(*l, 9, 9, 30, 500, 500);
  *moved = *l;
  moved->x[4][0] -= 8;
  moved->y[8][8] += 3;
  for (int pass = 0; pass < 5; ++pass) {
    LatticePass(*l);
    LatticePass(*moved);
  }
  for (int i = 1; i <= 7; ++i) {
    for (int j = 1; j <= 7; ++j) {
      EXPECT_EQ(moved->x[j][i], l->x[j][i]);
      EXPECT_EQ(moved->y[j][i], l->y[j][i]);
    }
  }
}

// The clamps act on the second row and column from each edge only, over columns (rows) 0 to n - 2,
// positions only.
TEST(StillWaterLattice, EdgeClamps) {
  auto l = std::make_unique<Lattice>();
  StartLattice(*l, 9, 9, 30, 240, 240);
  l->y[1][0] = -3;  // border column 0 is clamped too
  l->y[1][8] = -3;  // the last column is not
  l->y[7][2] = 250;
  l->y[2][4] = -3;  // the third row is not
  l->x[3][7] = 260;
  l->x[5][1] = -4;
  l->vx[5][1] = -1;
  LatticePass(*l);
  EXPECT_EQ(l->y[1][0], 0);
  EXPECT_EQ(l->y[1][8], -3);
  EXPECT_EQ(l->y[7][2], 240);
  EXPECT_LT(l->y[2][4], -2);
  EXPECT_EQ(l->x[3][7], 240);
  EXPECT_EQ(l->x[5][1], 0);
  EXPECT_LT(l->vx[5][1], -0.9) << "velocity untouched by the clamp";
}

// In a 1024 x 768 window the pointer can sit exactly on a grid point of a 31 x 59 lattice
// (1023 = 33 x 31, 767 = 13 x 59).
TEST(StillWaterLattice, PushAndPullAroundTheGridPoint) {
  testhooks::EnterTestMode();
  OpenGraphWindow(3, 7, "LATTICE");
  auto start = std::make_unique<Lattice>();
  StartLattice(*start, 31, 59, 15, 465, 885);
  auto l = std::make_unique<Lattice>();
  struct Case {
    int buttons;
    double s;  // node shift per frame along the direction away from the pointer
  };
  for (const Case c : {Case{1, 2.5}, Case{2, -2.5}, Case{3, 0}, Case{1 | 8, 0}, Case{0, 0}}) {
    SCOPED_TRACE(c.buttons);
    *l = *start;
    LatticePushPull(*l, 33 * 10, 13 * 20, c.buttons);  // the grid point (10, 20)
    for (int i = 7; i <= 13; ++i) {
      for (int j = 17; j <= 23; ++j) {
        const int di = i - 10, dj = j - 20;
        const bool reached = c.s != 0 && di * di + dj * dj < 3;
        double ex = start->x[j][i], ey = start->y[j][i];
        if (reached && (di != 0 || dj != 0)) {
          const double len = std::sqrt(double(di * di + dj * dj));
          ex += c.s * di / len;
          ey += c.s * dj / len;
        } else if (reached) {
          ey -= c.s;  // on the pointer: VectorAngle(0, 0) = 3 pi / 2, toward smaller y
        }
        EXPECT_NEAR(l->x[j][i], ex, 1e-12) << i << "," << j;
        EXPECT_NEAR(l->y[j][i], ey, 1e-12) << i << "," << j;
      }
    }
  }
  CloseGraphWindow();
}

class StillWaterDots : public ::testing::Test {
 protected:
  void SetUp() override {
    testhooks::EnterTestMode();
    s = std::make_unique<still_water_dots::State>();
    still_water_dots::Setup(*s);
    EnableFloatTraps();
  }
  void TearDown() override {
    MaskFloatTraps();
    testhooks::ClearInput();
    CloseGraphWindow();
  }
  std::unique_ptr<still_water_dots::State> s;
};

TEST_F(StillWaterDots, RedDotsOfTheInteriorNodesAndAnyKeyEnds) {
  ASSERT_TRUE(still_water_dots::Frame(*s));
  const int page = testhooks::DrawPageIndex();
  EXPECT_EQ(testhooks::ShownPageIndex(), 1 - page);
  const Color red = ColorFromRGB(255, 0, 0);
  // Node (1, 1) at (30, 30) is drawn at (30 x 799 / 450, 30 x 599 / 450) = (53.3, 39.9).
  EXPECT_EQ(testhooks::PageValue(page, 53, 40), red);
  EXPECT_EQ(testhooks::PageValue(page, 53 + 5, 40), red);
  EXPECT_NE(testhooks::PageValue(page, 53 + 7, 40), red);
  // Border node (0, 0) is not drawn; node (13, 13) is, at (692.1, 518.9).
  EXPECT_NE(testhooks::PageValue(page, 0, 0), red);
  EXPECT_EQ(testhooks::PageValue(page, 692, 519), red);

  testhooks::InjectKeyCodes({'q'});
  EXPECT_FALSE(still_water_dots::Frame(*s));
  EXPECT_TRUE(KeyWaiting()) << "the key is not taken";
  testhooks::ClearInput();
  testhooks::InjectKeyCodes({0, 107});  // the close box
  EXPECT_FALSE(still_water_dots::Frame(*s));
}

TEST_F(StillWaterDots, PushSpreadsAndRandomInputNeverTraps) {
  // The pointer's grid point is (7.51, 7.51): node (8, 7), at rest at (240, 210), goes right and
  // up, away from it.
  testhooks::InjectMouse(400, 300, 1);
  for (int f = 0; f < 3; ++f) ASSERT_TRUE(still_water_dots::Frame(*s));
  EXPECT_GT(s->lattice.x[7][8], 243);
  EXPECT_LT(s->lattice.y[7][8], 207);
  testsupport::RandomInputPlan plan;
  EXPECT_EQ(
      testsupport::RunRandomInput(19, 4000, plan, [&] { return still_water_dots::Frame(*s); }),
      4000);
  for (int i = 0; i < 15; ++i) {
    for (int j = 0; j < 15; ++j) {
      ASSERT_TRUE(std::isfinite(s->lattice.x[j][i]) && std::isfinite(s->lattice.y[j][i]));
    }
  }
}

}  // namespace
