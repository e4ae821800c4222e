// wave_sheet_wire: the wave sheet with its displacements times 100 as a white perspective wireframe
// on black through the flying camera, each cell drawn as its four edges and the diagonal from
// corner (i, j) to (i + 1, j + 1). The held arrows, A and Z fly the camera, the left-button drag
// turns it; holding Esc ends the program.
#pragma once

#include <cstdint>

#include "points3d/fly_camera.h"
#include "water/wave_sheet.h"

namespace wave_sheet_wire {

constexpr FlyCameraSettings kCamera = WaveSheetWireFly;
constexpr double kScale = 100;  // the displacements are drawn 100 times larger than the grid

struct State {
  SheetNodes nodes;  // 100 x SheetDisplacement
  double t = 0;
  FlyCamera camera;
  int16_t page = 0;
};

// The vertex of node (a, b): its rest point plus its stored displacement, each coordinate rounded
// to a whole number.
Vec3 SheetVertex(const SheetNodes& nodes, int32_t a, int32_t b);

void Setup(State& s);
bool Frame(State& s);
// Five segments a cell: A-B, B-C, A-C, C-D, A-D.
void DrawSheet(const State& s);

}  // namespace wave_sheet_wire

void WaveSheetWire();
