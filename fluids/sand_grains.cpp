// sand_grains: set-up, the grain routines, one frame and the main routine.
#include "fluids/sand_grains.h"

#include <cmath>

#include "platform/graph.h"
#include "platform/numbers.h"
#include "platform/runtime.h"

namespace sand_grains {

namespace {

// Beyond this squared distance (a pixel past 4.5 R) no pair can be within 4.5 R, whatever the
// rounding of the square or the root: the far pairs are skipped without a root and the near ones
// are still decided on the rounded distance.
long double FarSquare(int32_t radius) {
  const long double reach = 4.5L * radius + 1;
  return reach * reach;
}

// A pixel coordinate handed to the kit keeps its low 16 bits.
int Pixel16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

}  // namespace

void PlaceGrain(SandGrain& g, int32_t mx, int32_t my) {
  g.x = mx + RandomBelow(10);
  g.y = my + RandomBelow(10);
  g.vx = static_cast<double>(RandomBelow(100) / 100.0L / 17);
  g.vy = static_cast<double>(RandomBelow(100) / 100.0L / 25 + 0.05L);
  g.life = kPlacedLife;
}

void ProximityLine(const SandGrain& a, const SandGrain& b) {
  SetDrawColor(ColorFromRGB(255, 255, 255));
  DrawSegment(RoundPixel(a.x), RoundPixel(a.y), RoundPixel(b.x), RoundPixel(b.y));
}

void GrainKick(SandGrain& a, SandGrain& b, double ux, double uy) {
  a.vx = static_cast<double>(a.vx + 2.0L * ux);
  a.vy = static_cast<double>(a.vy + 2.0L * uy);
  b.vx = static_cast<double>(b.vx - 2.0L * ux);
  b.vy = static_cast<double>(b.vy - 2.0L * uy);
}

void MeetGrains(State& s, int32_t i, int32_t j) {
  SandGrain& a = s.grains[i];
  SandGrain& b = s.grains[j];
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  const long double square = static_cast<long double>(dx) * dx + static_cast<long double>(dy) * dy;
  if (square >= FarSquare(s.grainRadius)) return;
  const double dist = static_cast<double>(std::sqrt(square));
  if (dist == 0) return;  // coincident: no direction to push along
  if (dist < 4.5L * s.grainRadius) ProximityLine(a, b);
  if (dist < 4.0L * s.grainRadius) {
    GrainKick(a, b, static_cast<double>(dx / static_cast<long double>(dist)),
              static_cast<double>(dy / static_cast<long double>(dist)));
  }
}

void StepGrain(SandGrain& g, double dt, int32_t radius) {
  // The move uses the velocity from before this step's change.
  g.x = static_cast<double>(g.x + 10.0L * dt * g.vx);
  g.y = static_cast<double>(g.y + 10.0L * dt * g.vy);
  g.vx = static_cast<double>(g.vx + static_cast<long double>(dt) * g.ax);
  g.vy = static_cast<double>(g.vy + static_cast<long double>(dt) * g.ay);
  g.vx = static_cast<double>(0.99L * g.vx);
  g.vy = static_cast<double>(0.99L * g.vy);
  g.ax = 0;
  g.ay = 100;
  // Floor, right wall, left wall; bounces keep the full speed. There is no top wall.
  const int32_t floorY = WindowMaxY() - 2 * radius;
  if (g.y > floorY) {
    g.y = floorY;
    g.vy = -g.vy;
  }
  const int32_t rightX = WindowMaxX() - radius;
  if (g.x > rightX) {
    g.x = rightX;
    g.vx = -g.vx;
  }
  if (g.x < radius) {
    g.x = radius;
    g.vx = -g.vx;
  }
}

void MouseGrain(State& s) {
  s.grains[0].x = s.mx;
  s.grains[0].y = s.my;
}

void Setup(State& s) {
  OpenGraphWindow(3, 6, "MORVESTA");
  s.page = 0;
  SeedRandomFromClock();
  s.grainRadius = 15;
  s.dt = 0.004;
  s.grains = {};
  for (int32_t i = 0; i < kGrainCount; ++i) s.grains[i].life = -1;
}

bool Frame(State& s) {
  s.mx = static_cast<uint16_t>(MouseX());
  s.my = static_cast<uint16_t>(MouseY());

  SelectDrawPage(s.page);
  s.page = static_cast<int16_t>(1 - s.page);
  ShowPage(s.page);
  ClearWindow();

  // Kicks change only velocities and a grain moves only when it is placed, so the positions can be
  // copied side by side once and the far pairs of each row skipped in one sweep; the near ones
  // then meet in order, decided exactly by MeetGrains.
  std::array<double, kGrainCount> xs, ys;
  for (int32_t j = 0; j < kGrainCount; ++j) {
    xs[j] = s.grains[j].x;
    ys[j] = s.grains[j].y;
  }
  const double nearSquare = static_cast<double>(FarSquare(s.grainRadius));
  // The grains and their proximity lines are all white.
  SetDrawColor(ColorFromRGB(255, 255, 255));
  for (int32_t i = 0; i < kGrainCount; ++i) {
    SandGrain& g = s.grains[i];
    DrawCircle(RoundPixel(g.x), RoundPixel(g.y), s.grainRadius);
    if (g.life < 0) {
      PlaceGrain(g, s.mx, s.my);
      xs[i] = g.x;
      ys[i] = g.y;
    }
    std::array<double, kGrainCount> square;
    for (int32_t j = 0; j < kGrainCount; ++j) {
      const double dx = g.x - xs[j], dy = g.y - ys[j];
      square[j] = dx * dx + dy * dy;
    }
    for (int32_t j = 0; j < kGrainCount; ++j) {
      if (square[j] < nearSquare && j != i) MeetGrains(s, i, j);
    }
  }

  for (int32_t i = 0; i < kGrainCount; ++i) StepGrain(s.grains[i], s.dt, s.grainRadius);
  MouseGrain(s);

  SetDrawColor(ColorFromRGB(255, 128, 128));
  DrawCircle(Pixel16(s.mx), Pixel16(s.my), s.grainRadius);
  return !KeyWaiting();
}

}  // namespace sand_grains

void SandPile() {
  static sand_grains::State s;
  sand_grains::Setup(s);
  while (sand_grains::Frame(s)) {
  }
  CloseGraphWindow();
  EndProgram();
}
