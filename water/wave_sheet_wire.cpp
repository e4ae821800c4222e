/*
 * Each frame moves the flying camera and draws into one page while the other is shown. It then
 * clears the page, refills the nodes at 100 times their displacement, draws the wireframe and
 * advances the time.
 */
#include "water/wave_sheet_wire.h"

#include "platform/graph.h"
#include "platform/numbers.h"
#include "platform/runtime.h"

namespace wave_sheet_wire {

Vec3 SheetVertex(const SheetNodes& nodes, int32_t a, int32_t b) {
  const SheetNode& n = nodes.At(a, b);
  // The rounding comes after adding the rest point, so node i = 3 with a stored dx of 2.4 gets x =
  // 5.4, drawn at 5.
  return {static_cast<double>(RoundInt(a + n.dx)), static_cast<double>(RoundInt(b + n.dy)),
          static_cast<double>(RoundInt(kSheetRestZ + n.dz))};
}

void Setup(State& s) {
  // The draw colour stays the initial white and the background the initial black.
  OpenGraphWindow(3, 6, "OSKAVETH");
  s.page = 0;
  s.t = 0;
  StartFlyCamera(s.camera, kCamera);
}

void DrawSheet(const State& s) {
  // The loops stop one short of the last row and column because each cell reaches node (i + 1, j +
  // 1), which gives 14 x 12 = 168 cells.
  for (int32_t j = -kSheetHalfRows; j < kSheetHalfRows; ++j) {
    for (int32_t i = -kSheetHalfColumns; i < kSheetHalfColumns; ++i) {
      const Vec3 a = SheetVertex(s.nodes, i, j), b = SheetVertex(s.nodes, i + 1, j);
      const Vec3 c = SheetVertex(s.nodes, i + 1, j + 1), d = SheetVertex(s.nodes, i, j + 1);
      Line3D(s.camera, a, b);
      Line3D(s.camera, b, c);
      Line3D(s.camera, a, c);
      Line3D(s.camera, c, d);
      Line3D(s.camera, a, d);
    }
  }
}

bool Frame(State& s) {
  FlyCameraFrame(s.camera);
  SelectDrawPage(s.page);
  s.page = static_cast<int16_t>(1 - s.page);
  ShowPage(s.page);
  ClearWindow();
  FillSheetNodes(s.nodes, s.t, kScale);
  DrawSheet(s);
  s.t = s.t + kSheetTimeStep;
  return GetAsyncKeyState(27) >= 0;  // Esc held at the end of the frame ends the program
}

}  // namespace wave_sheet_wire

void WaveSheetWire() {
  static wave_sheet_wire::State s;
  wave_sheet_wire::Setup(s);
  while (wave_sheet_wire::Frame(s)) {
  }
  CloseGraphWindow();
  EndProgram();
}
