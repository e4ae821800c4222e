#include "water/wave_tank.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graph.h"
#include "platform/numbers.h"
#include "platform/runtime.h"
#include "water/wire_sphere.h"

namespace wave_tank {

namespace {

double HoldInBand(double v) { return std::min(kBallHigh, std::max(kBallLow, v)); }

int Rnd(double v) { return static_cast<int>(RoundInt(v)); }

}  // namespace

void Setup(State& s) {
  OpenGraphWindow(9, 6, "OSKAVETH");
  s.page = 0;
  StartFlyCamera(s.camera, kCamera);
  s.height.fill(0);
  s.velocity.fill(0);
  // A ring of radius 20 about the tank centre, ball 0 at (95, 75).
  for (int16_t k = 0; k < kBalls; ++k) {
    const long double a = 2 * std::numbers::pi_v<long double> * k / kBalls;
    s.balls[k].x = static_cast<double>(75 + 20 * std::cos(a));
    s.balls[k].y = static_cast<double>(75 + 20 * std::sin(a));
  }
}

void WavePoke(State& s, int x, int y, int buttons) {
  if (buttons != 1 || !(5 < x && x < 145) || !(5 < y && y < 145)) return;
  const int c = 150 - x;
  s.height[Cell(y, c)] = kPokeHeight;
  s.height[Cell(y, c - 1)] = kPokeHeight;
  s.height[Cell(y, c + 1)] = kPokeHeight;
  s.height[Cell(y - 1, c)] = kPokeHeight;
  s.height[Cell(y + 1, c)] = kPokeHeight;
}

void WaveStep(State& s) {
  double* h = s.height.data();
  double* v = s.velocity.data();
  for (int32_t i = 0; i < kCells; ++i) h[i] = h[i] + v[i];
  // Pass 2 reads only heights and writes only velocities, so the cell order does not matter.
  for (int16_t r = 1; r < kSize - 1; ++r) {
    for (int16_t c = 1; c < kSize - 1; ++c) {
      const int32_t i = Cell(r, c);
      const long double mean =
          (static_cast<long double>(h[i - 1]) + h[i + 1] + h[i - kSize] + h[i + kSize]) / 4;
      v[i] = static_cast<double>((v[i] - 0.5L * (h[i] - mean)) * 0.99L);
    }
  }
}

namespace {

// The mesh points of one row seen through the camera, worked out once for the segments that share
// them. Where a point lies at or beyond the near plane and its pixel fits 16-bit coordinates,
// Line3D would draw any segment between two such points between exactly these pixels (the
// projection of an end depends on the other end only when one of them is cut at the near plane or
// clipped to the window); every other segment is left to Line3D itself. The projection is written
// without branches, in the same operations and order as Line3D's, so that rows are projected
// several points at a time.
struct MeshRow {
  double height[kSize];
  int x[kSize];
  int y[kSize];
  bool direct[kSize];
};

// Adding and subtracting 1.5 x 2^52 rounds a double of magnitude below 2^51 to the nearest whole
// number, ties to even, as the conversion to a pixel coordinate does.
constexpr double kRoundMagic = 6755399441055744.0;

void ProjectRow(const FlyCamera& camera, double z, double hx, double hy, MeshRow& row) {
  const Vec3 o = camera.position, r = camera.right, d = camera.down, f = camera.forward;
  const double nearPlane = camera.nearPlane, focal = hx;
  const double dz = z - o.z;
  for (int c = 0; c < kSize - 1; ++c) {
    const double dx = (c - 75) - o.x, dy = row.height[c] - o.y;
    const double a = dx * r.x + dy * r.y + dz * r.z;
    const double b = dx * d.x + dy * d.y + dz * d.z;
    const double depth = dx * f.x + dy * f.y + dz * f.z;
    const bool front = !(depth < nearPlane);
    const double safeDepth = front ? depth : 1.0;  // never divides by a depth near 0
    const double x = hx + a * focal / safeDepth, y = hy + b * focal / safeDepth;
    // Only finite values pass these tests; & rather than && keeps the row free of branches.
    const bool fits = FitsPixel(x) & FitsPixel(y);
    const double rx = std::min(40000.0, std::max(-40000.0, (x + kRoundMagic) - kRoundMagic));
    const double ry = std::min(40000.0, std::max(-40000.0, (y + kRoundMagic) - kRoundMagic));
    row.x[c] = static_cast<int>(rx);
    row.y[c] = static_cast<int>(ry);
    row.direct[c] = front && fits;
  }
}

void MeshSegment(const FlyCamera& camera, const MeshRow& p, int pc, double pz, const MeshRow& q,
                 int qc, double qz) {
  if (p.direct[pc] && q.direct[qc]) {
    DrawSegment(p.x[pc], p.y[pc], q.x[qc], q.y[qc]);
  } else {
    Line3D(camera, pc - 75.0, p.height[pc], pz, qc - 75.0, q.height[qc], qz);
  }
}

}  // namespace

void TankMesh(const State& s) {
  SetDrawColor(ColorFromRGB(255, 255, 255));
  const double hx = static_cast<double>(WindowMaxX()) / 2,
               hy = static_cast<double>(WindowMaxY()) / 2;
  MeshRow cells, ticks;
  for (int16_t r = 1; r < kSize - 1; ++r) {
    const double z = r - 75;
    // Column 0 is the rim cell where each polyline starts, at height 0; the ticks toward the next
    // row lie at the height of their own cell.
    cells.height[0] = 0;
    for (int16_t c = 1; c < kSize - 1; ++c) cells.height[c] = s.height[Cell(r, c)];
    ticks = cells;
    ProjectRow(s.camera, z, hx, hy, cells);
    ProjectRow(s.camera, z + 1, hx, hy, ticks);
    for (int16_t c = 1; c < kSize - 1; ++c) {
      MeshSegment(s.camera, cells, c - 1, z, cells, c, z);
      MeshSegment(s.camera, cells, c, z, ticks, c, z + 1);
    }
  }
}

double BallHeight(const State& s, const FloatBall& ball) {
  const int ix = Rnd(ball.x), iy = Rnd(ball.y);
  const double fx = ball.x - ix, fy = ball.y - iy;
  const long double h00 = s.height[Cell(iy, ix)];
  const long double h10 = s.height[Cell(iy, ix + 1)];
  const long double h01 = s.height[Cell(iy + 1, ix)];
  return static_cast<double>(h00 + (h10 - h00) * fx + (h01 - h00) * fy);
}

Slope SlopeWindow(const State& s, const FloatBall& ball) {
  const int baseX = Rnd(ball.x - 0.5), baseY = Rnd(ball.y - 0.5);
  const double* h = s.height.data();
  Slope g;
  for (int16_t a = -3; a <= 3; ++a) {
    for (int16_t b = -3; b <= 3; ++b) {
      const int cx = a + baseX, cy = b + baseY;
      if (3 < cx && cx < 147) {
        g.gx = static_cast<double>(g.gx + static_cast<long double>(h[Cell(cy, cx - 1)]) -
                                   h[Cell(cy, cx + 1)]);
      }
      if (3 < cy && cy < 147) {
        g.gy = static_cast<double>(g.gy + static_cast<long double>(h[Cell(cy - 1, cx)]) -
                                   h[Cell(cy + 1, cx)]);
      }
    }
  }
  return g;
}

void BallStep(State& s, int16_t k) {
  FloatBall& ball = s.balls[k];
  const double hb = BallHeight(s, ball);
  const Slope g = SlopeWindow(s, ball);
  SetDrawColor(ColorFromRGB(255, 128, 128));
  WireSphere(s.camera, {ball.x - 75, hb, ball.y - 75}, kBallRadius, kSphereCircles);
  if (1 < ball.x && ball.x < 149) ball.x = static_cast<double>(ball.x + 0.5L * g.gx);
  if (1 < ball.y && ball.y < 149) ball.y = static_cast<double>(ball.y + 0.5L * g.gy);
  ball.x = HoldInBand(ball.x);
  ball.y = HoldInBand(ball.y);
}

void BallSeparation(State& s) {
  for (int16_t i = 0; i < kBalls; ++i) {
    const FloatBall pi = s.balls[i];  // not refreshed while ball i moves in its own pass
    for (int16_t j = 0; j < kBalls; ++j) {
      if (j == i) continue;
      const FloatBall pj = s.balls[j];
      const long double dx = static_cast<long double>(pj.x) - pi.x;
      const long double dy = static_cast<long double>(pj.y) - pi.y;
      const long double length = std::sqrt(dx * dx + dy * dy);
      const long double d = length - kBallGap;
      if (!(d < 0)) continue;
      // Two balls at one point give no direction: they are pushed apart along x.
      const long double ux = length > 0 ? dx / length : 1;
      const long double uy = length > 0 ? dy / length : 0;
      s.balls[i].x = static_cast<double>(s.balls[i].x + d / 2 * ux);
      s.balls[i].y = static_cast<double>(s.balls[i].y + d / 2 * uy);
      s.balls[j].x = static_cast<double>(s.balls[j].x - d / 2 * ux);
      s.balls[j].y = static_cast<double>(s.balls[j].y - d / 2 * uy);
    }
  }
  for (FloatBall& ball : s.balls) {
    ball.x = HoldInBand(ball.x);
    ball.y = HoldInBand(ball.y);
  }
}

void TopView(const State& s) {
  Color row[kSize];
  row[0] = 0;
  row[kSize - 1] = 0;
  for (int16_t r = 1; r < kSize - 1; ++r) {
    for (int16_t c = 1; c < kSize - 1; ++c) {
      // Levels beyond 0..255 (crests above height 1, troughs below 0) are clamped.
      const double level = std::min(255.0, std::max(0.0, 255 * s.height[Cell(r, c)]));
      const int g = Rnd(level);
      row[c] = ColorFromRGB(g, g, g);
    }
    for (int16_t c = 0; c < kSize; ++c) PlotPixel(150 - c, r, row[c]);
  }
}

bool Frame(State& s) {
  // One pointer reading serves the camera and the poke.
  const FlyPointer pointer = ReadFlyPointer(s.camera);
  MoveFlyCamera(s.camera);
  TurnFlyCamera(s.camera, pointer.x, pointer.y, pointer.buttons);
  SelectDrawPage(s.page);
  s.page = static_cast<int16_t>(1 - s.page);
  ShowPage(s.page);
  SetBackColor(ColorFromRGB(0, 0, 255));
  ClearWindow();
  WavePoke(s, pointer.x, pointer.y, pointer.buttons);
  WaveStep(s);
  TankMesh(s);
  for (int16_t k = 0; k < kBalls; ++k) BallStep(s, k);
  BallSeparation(s);
  TopView(s);
  return GetAsyncKeyState(27) >= 0;  // Esc held at the end of the frame ends the program
}

}  // namespace wave_tank

void WaveTank() {
  static wave_tank::State s;
  wave_tank::Setup(s);
  while (wave_tank::Frame(s)) {
  }
  CloseGraphWindow();
  EndProgram();
}
