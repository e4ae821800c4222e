// liquid_funnel: set-up, frame and main routine.
#include "fluids/liquid_funnel.h"

#include "fluids/start_block.h"
#include "platform/frame_key.h"
#include "platform/graph.h"
#include "platform/numbers.h"
#include "platform/runtime.h"

namespace liquid_funnel {

namespace {

// The funnel's wall stage replaces the plain Verlet move by the sticky-wall rule: a particle whose
// move crosses a wall ends its prediction on the crossing point and keeps its old prev. A move out
// of the closed box that crosses no wall (along a side, or through a corner where every side
// excludes its end point) stops where it leaves the box, so no particle ever leaves it.
struct FunnelWallStage {
  const WallSegment* walls = nullptr;
  int32_t count = 0;
  WallBox box;
  void Move(FluidParticle<Vec2>& p) const {
    p.vel = fluidvec::Sub(p.pos, p.prev);
    // A stopped particle rests on the wall: it carries no velocity into the viscous impulse. The
    // refused move, reversed, would come back every step and, summed over its neighbours'
    // impulses, grow step after step until it overflowed.
    if (StickyWall(p.prev, p.pos, p.vel, walls, count, box)) p.vel = Vec2{};
  }
  void Push(FluidParticle<Vec2>&) const {}
};

void FlipPage(State& s) {
  SelectDrawPage(s.page);
  s.page = 1 - s.page;
  ShowPage(s.page);
  ClearWindow();
}

void DrawWalls(const State& s) {
  SetDrawColor(ColorFromRGB(255, 0, 0));
  for (const WallSegment& w : s.walls) {
    DrawSegment(RoundPixel(w.x1), RoundPixel(WindowMaxY() - w.y1), RoundPixel(w.x2),
                RoundPixel(WindowMaxY() - w.y2));
  }
}

}  // namespace

std::array<WallSegment, kWallCount> FunnelWalls(double w) {
  return {{
      {0, 0, 0, w},          // left side of the box
      {0, w, w, w},          // top
      {w, w, w, 0},          // right side
      {w, 0, 0, 0},          // floor
      {310, 450, 400, 470},  // right lip of the funnel
      {290, 450, 200, 470},  // left lip of the funnel
      {290, 450, 290, 300},  // left wall of the channel
      {310, 450, 310, 320},  // right wall of the channel
      {310, 320, 440, 260},  // upper side of the chute
      {290, 300, 440, 230},  // lower side of the chute
  }};
}

void Setup(State& s) {
  OpenGraphWindow(3, 6, "SELVARDO");
  s.page = 0;
  SeedRandomFromClock();
  s.params = LiquidFunnelParams();
  s.viscosity = s.params.viscosityAtStart;
  s.mouse = LiquidMouse{};
  s.colour = FluidColour{};
  s.boxSide = WindowMaxY() - 2;
  s.count = 0;
  s.walls = FunnelWalls(s.boxSide);
  const double step = s.params.h / 4;
  StartBlock(s.particles.data(), s.params.startCount, Vec2{0, s.boxSide / 2 - 100}, step, s.boxSide,
             10, s.params.viscLinear, s.params.viscQuadratic);
  s.count = s.params.startCount;
}

bool Frame(State& s) {
  ReadLiquidMouse(s.mouse, s.boxSide);

  DensityRelaxation(s.particles.data(), s.count, s.links, s.params, s.viscosity,
                    FunnelWallStage{s.walls.data(), kWallCount, {0, 0, s.boxSide, s.boxSide}},
                    LiquidMouseStage{&s.mouse, s.boxSide / 8});

  FlipPage(s);
  DrawLiquidParticles(s.particles.data(), s.count, s.colour, s.viscosity, 0, WindowMaxY());
  DrawWalls(s);
  DrawMouseRing(s.mouse, s.boxSide / 8, 1, s.boxSide + 1);

  const int key = ReadFrameKey();
  if (UpperChar(static_cast<char>(key)) == 'A') {
    AddLiquidParticle(s.particles.data(), s.count, s.params, s.mouse.m);
  }
  if (key == 13) s.count = 0;  // empties the box; walls, flags and viscosity stay
  if (key == 32) s.viscosity = !s.viscosity;
  return key != 27;
}

}  // namespace liquid_funnel

void LiquidFunnel() {
  static liquid_funnel::State s;
  liquid_funnel::Setup(s);
  while (liquid_funnel::Frame(s)) {
  }
  CloseGraphWindow();
  EndProgram();
}
