#include "water/still_water_dots.h"

#include "platform/graph.h"
#include "platform/runtime.h"

namespace still_water_dots {

void Setup(State& s) {
  OpenGraphWindow(3, 6, "QUELMARA");
  s.page = 0;
  still_water::StartLattice(s.lattice, kNodes, kNodes, kStep, kLimit, kLimit);
}

// Interior nodes only; kShownSpan lattice pixels map to the client width across and to its height
// down, so the two scales differ.
void DrawDots(const State& s) {
  still_water::DrawLatticeDots(s.lattice, kShownSpan, kShownSpan, kDotRadius);
}

bool Frame(State& s) {
  SelectDrawPage(s.page);
  s.page = static_cast<int16_t>(1 - s.page);
  ShowPage(s.page);
  ClearWindow();

  const int mouseX = MouseX();
  const int mouseY = MouseY();
  const int buttons = MouseButtons();
  still_water::LatticeFrame(s.lattice, mouseX, mouseY, buttons);
  DrawDots(s);
  return !KeyWaiting();
}

}  // namespace still_water_dots

void StillWaterDots() {
  static still_water_dots::State s;
  still_water_dots::Setup(s);
  while (still_water_dots::Frame(s)) {
  }
  CloseGraphWindow();
  EndProgram();
}
