// liquid_box and liquid_box_inviscid: set-up, frame and main routines.
#include "fluids/liquid_box.h"

#include "fluids/start_block.h"
#include "platform/frame_key.h"
#include "platform/graph.h"
#include "platform/numbers.h"
#include "platform/runtime.h"

namespace liquid_box {

namespace {

// Double buffering: drawing goes to page s.page while the other page is shown, and the next call
// shows the page just drawn. The offsets are reset each frame so that world (0, 0) lands at pixel
// (1, boxSide + 1).
void FlipPage(State& s) {
  SelectDrawPage(s.page);
  s.page = 1 - s.page;
  ShowPage(s.page);
  ClearWindow();
  s.ox = 1;
  s.oy = s.boxSide + 1;
}

// With ox = 1 and oy = boxSide + 1, the outline runs from pixel (0, 0) to (boxSide + 1, boxSide +
// 1), one pixel outside the world square 0 .. boxSide.
void DrawBox(const State& s) {
  SetDrawColor(ColorFromRGB(255, 0, 0));
  DrawBoxOutline(RoundPixel(s.ox - 1), RoundPixel(s.oy - s.boxSide - 1),
                 RoundPixel(s.boxSide + s.ox), RoundPixel(s.oy));
}

}  // namespace

void Setup(State& s, Variant variant) {
  OpenGraphWindow(3, 6, "SELVARDO");
  s.page = 0;
  SeedRandomFromClock();
  s.variant = variant;
  s.params = variant == Variant::Viscous ? LiquidBoxParams() : LiquidBoxInviscidParams();
  s.viscosity = s.params.viscosityAtStart;
  s.mouse = LiquidMouse{};
  s.colour = FluidColour{};
  // The two spare pixels hold the outline, and wallHi matches it so the soft walls sit on the
  // drawn box.
  s.boxSide = WindowMaxY() - 2;
  s.params.wallHi = s.boxSide;
  s.ox = 1;
  s.oy = s.boxSide + 1;
  const double step = s.params.h / 4;
  StartBlock(s.particles.data(), s.params.startCount, Vec2{0, s.boxSide / 2}, step, s.boxSide, 0,
             s.params.viscLinear, s.params.viscQuadratic);
  s.count = s.params.startCount;
}

bool Frame(State& s) {
  ReadLiquidMouse(s.mouse, s.boxSide);

  // Space cannot bring back a viscosity stage that the parameters leave off.
  const bool viscous = s.params.viscosityStage && s.viscosity;
  // The mouse reach boxSide / 8 is the same radius DrawMouseRing draws, so the push ring shows
  // where the mouse acts.
  DensityRelaxation(s.particles.data(), s.count, s.links, s.params, viscous,
                    SoftWallStage<Vec2>{s.params.wallLo, s.params.wallHi},
                    LiquidMouseStage{&s.mouse, s.boxSide / 8});

  FlipPage(s);
  DrawLiquidParticles(s.particles.data(), s.count, s.colour, false, s.ox, s.oy);
  DrawBox(s);
  DrawMouseRing(s.mouse, s.boxSide / 8, s.ox, s.oy);

  // One key read serves every test below. Enter only sets count to 0, so later adds refill the
  // slots from index 0.
  const int key = ReadFrameKey();
  const bool addKey =
      s.variant == Variant::Viscous ? UpperChar(static_cast<char>(key)) == 'A' : key == 32;
  if (addKey) AddLiquidParticle(s.particles.data(), s.count, s.params, s.mouse.m);
  if (key == 13) s.count = 0;
  if (key == 32 && s.variant == Variant::Viscous) s.viscosity = !s.viscosity;
  // Only Esc ends the loop; Run then closes the window.
  return key != 27;
}

void Run(Variant variant) {
  static State s;
  Setup(s, variant);
  while (Frame(s)) {
  }
  CloseGraphWindow();
  EndProgram();
}

}  // namespace liquid_box

void LiquidBox() { liquid_box::Run(liquid_box::Variant::Viscous); }
