/*
 * Draws the box bodies flat in a double-buffered window. Setup seeds the random source, clears the
 * tables and builds the first body. Each Frame then advances the physics one step, draws into one
 * page while showing the other, and acts on at most one key. State carries the body and the page
 * index from frame to frame.
 */
#include "points3d/box_bodies_2d.h"

#include "platform/frame_key.h"
#include "platform/graph.h"
#include "platform/numbers.h"
#include "platform/runtime.h"

namespace box_bodies_2d {

namespace {
// centre + rnd(v), kept to 16 bits as a pixel coordinate.
int16_t Pixel(int centre, double v) {
  // A world x of 2 lands 80 pixels from the centre. Passing through uint16_t keeps only the low 16
  // bits of the sum.
  return static_cast<int16_t>(static_cast<uint16_t>(centre + RoundInt(v)));
}
}  // namespace

void Setup(State& s) {
  OpenGraphWindow(3, 4, "DRAMELKO");
  s.page = 0;
  SeedRandomFromClock();
  ClearBoxBody(s.body);
  BoxPreset(s.body);
}

void DrawOutline() {
  SetDrawColor(ColorFromRGB(255, 128, 128));
  // A square of the window's height, 40 pixels in from its top and bottom, centred across.
  const int x0 = (WindowMaxX() - WindowMaxY()) / 2;
  DrawBoxOutline(x0 + 40, 40, x0 + WindowMaxY() - 40, WindowMaxY() - 40);
}

void DrawLinks(const State& s) {
  SetDrawColor(ColorFromRGB(144, 238, 144));
  const int cx = WindowMaxX() / 2, cy = WindowMaxY() / 2;
  constexpr double k = kBoxDrawScale;
  for (int32_t i = 0; i < s.body.linkCount; ++i) {
    const BoxPoint& a = s.body.points[s.body.links[i].a];
    const BoxPoint& b = s.body.points[s.body.links[i].b];
    SetPenPosition(Pixel(cx, k * a.x), Pixel(cy, k * a.y));
    DrawSegmentTo(Pixel(cx, k * b.x), Pixel(cy, k * b.y));
  }
}

bool Frame(State& s) {
  BoxStep(s.body);
  // Drawing goes to this page while the other one, drawn in the previous frame, is shown.
  SelectDrawPage(s.page);
  s.page = 1 - s.page;
  ShowPage(s.page);
  ClearWindow();
  DrawOutline();
  DrawLinks(s);
  switch (ReadFrameKey()) {
    case 32:
      SpacePull(s.body, kPull);
      break;
    case 13:
      BoxPreset(s.body);
      break;
    case 27:
      return false;
    default:
      break;
  }
  return true;
}

}  // namespace box_bodies_2d

void BoxBodies2D() {
  static box_bodies_2d::State s;
  box_bodies_2d::Setup(s);
  while (box_bodies_2d::Frame(s)) {
  }
  CloseGraphWindow();
  EndProgram();
}
