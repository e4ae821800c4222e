#include "water/still_water_lattice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/graph.h"
#include "platform/numbers.h"
#include "springs/vectors.h"

namespace still_water {

namespace {
// The square roots of 0, 1, 4 / 1, 2, 5 / 4, 5, 8 to six decimals, by column and row offset.
constexpr long double kRestFactor[3][3] = {
    {0, 1, 2}, {1, 1.414214L, 2.236068L}, {2, 2.236068L, 2.828428L}};
}  // namespace

void StartLattice(Lattice& lattice, int nx, int ny, double step, double right, double bottom) {
  lattice.nx = nx;
  lattice.ny = ny;
  lattice.right = right;
  lattice.bottom = bottom;
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b) lattice.rest[a][b] = static_cast<double>(step * kRestFactor[a][b]);
  }
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      lattice.x[j][i] = static_cast<double>(static_cast<long double>(step) * i);
      lattice.y[j][i] = static_cast<double>(static_cast<long double>(step) * j);
      lattice.vx[j][i] = 0;
      lattice.vy[j][i] = 0;
    }
  }
}

namespace {

// The spring phase. Each interior node P = (i, j), rows outside and columns inside, changes the
// velocity of every other node Q within two steps by f d, d = Q - P, f = (rest - |d|) 1e-6; only Q
// changes, so border nodes, only ever a Q, pull on nobody. Positions do not change here, so only
// the order of the additions into each Q matters, and it is kept: Q receives from the rows of P in
// increasing order and, within a row, from P in increasing column, that is for column offsets
// di = Q.i - P.i from 2 down to -2. That lets one offset at a time run along a whole row of P.
// Plain double arithmetic in the same operations whatever the vector width.
__attribute__((target_clones("avx512f", "avx2", "default"))) void SpringPhase(Lattice& l) {
  const int nx = l.nx, ny = l.ny;
  for (int j = 1; j <= ny - 2; ++j) {
    for (int dj = -2; dj <= 2; ++dj) {
      const int qj = j + dj;
      if (qj < 0 || qj > ny - 1) continue;
      const double* px = l.x[j].data();
      const double* py = l.y[j].data();
      for (int di = 2; di >= -2; --di) {
        if (di == 0 && dj == 0) continue;
        const double rest = l.rest[di < 0 ? -di : di][dj < 0 ? -dj : dj];
        const double* qx = l.x[qj].data() + di;
        const double* qy = l.y[qj].data() + di;
        double* qvx = l.vx[qj].data() + di;
        double* qvy = l.vy[qj].data() + di;
        const int first = std::max(1, -di), last = std::min(nx - 2, nx - 1 - di);
        for (int i = first; i <= last; ++i) {
          const double dx = qx[i] - px[i];
          const double dy = qy[i] - py[i];
          const double f = (rest - std::sqrt(dx * dx + dy * dy)) * kSpringConstant;
          qvx[i] = qvx[i] + f * dx;
          qvy[i] = qvy[i] + f * dy;
        }
      }
    }
  }
}

}  // namespace

void LatticePass(Lattice& lattice) {
  const int nx = lattice.nx, ny = lattice.ny;
  SpringPhase(lattice);
  // Integration of the interior nodes, with friction.
  for (int j = 1; j <= ny - 2; ++j) {
    for (int i = 1; i <= nx - 2; ++i) {
      lattice.x[j][i] = lattice.x[j][i] + lattice.vx[j][i];
      lattice.y[j][i] = lattice.y[j][i] + lattice.vy[j][i];
      lattice.vx[j][i] = kVelocityKept * lattice.vx[j][i];
      lattice.vy[j][i] = kVelocityKept * lattice.vy[j][i];
    }
  }
  // Edge clamps, positions only, on the second row and column from each edge.
  for (int i = 0; i <= nx - 2; ++i) {
    if (lattice.y[1][i] < 0) lattice.y[1][i] = 0;
    if (lattice.y[ny - 2][i] > lattice.bottom) lattice.y[ny - 2][i] = lattice.bottom;
  }
  for (int j = 0; j <= ny - 2; ++j) {
    if (lattice.x[j][1] < 0) lattice.x[j][1] = 0;
    if (lattice.x[j][nx - 2] > lattice.right) lattice.x[j][nx - 2] = lattice.right;
  }
}

void LatticePushPull(Lattice& lattice, int mouseX, int mouseY, int buttons) {
  double s;
  if (buttons == 1) {
    s = kPushStep;
  } else if (buttons == 2) {
    s = -kPushStep;
  } else {
    return;
  }
  // The pointer in grid units: integer products, real quotients.
  const double gx =
      static_cast<double>(static_cast<long double>(int64_t{mouseX} * lattice.nx) / WindowMaxX());
  const double gy =
      static_cast<double>(static_cast<long double>(int64_t{mouseY} * lattice.ny) / WindowMaxY());
  // The test and the direction use each node's grid place, not where it has moved to.
  for (int i = 1; i <= lattice.nx - 2; ++i) {
    for (int j = 1; j <= lattice.ny - 2; ++j) {
      const long double ex = gx - static_cast<long double>(i);
      const long double ey = gy - static_cast<long double>(j);
      if (ex * ex + ey * ey >= kPushReachSq) continue;
      const long double a = VectorAngle(static_cast<double>(j - static_cast<long double>(gy)),
                                        static_cast<double>(i - static_cast<long double>(gx)));
      lattice.x[j][i] = static_cast<double>(lattice.x[j][i] + 5 * s * std::cos(a));
      lattice.y[j][i] = static_cast<double>(lattice.y[j][i] + 5 * s * std::sin(a));
    }
  }
}

void LatticeFrame(Lattice& lattice, int mouseX, int mouseY, int buttons) {
  for (int pass = 0; pass < kPassesPerFrame; ++pass) LatticePass(lattice);
  LatticePushPull(lattice, mouseX, mouseY, buttons);
}

void DrawLatticeDots(const Lattice& lattice, int spanX, int spanY, int radius) {
  const Color red = ColorFromRGB(255, 0, 0);
  SetDrawColor(red);
  SetFillBrush(1, red);
  for (int i = 1; i <= lattice.nx - 2; ++i) {
    for (int j = 1; j <= lattice.ny - 2; ++j) {
      DrawFilledEllipse(
          RoundPixel(static_cast<long double>(lattice.x[j][i]) * WindowMaxX() / spanX),
          RoundPixel(static_cast<long double>(lattice.y[j][i]) * WindowMaxY() / spanY), radius,
          radius);
    }
  }
}

}  // namespace still_water
