// wave_sheet_gl: the wave sheet drawn with OpenGL as 168 flat-coloured quads with black edges, seen
// through the orbit camera. One typed key a frame turns the camera (arrows or H, P, K, M by 5
// degrees), zooms it (a/z change the field of view by a degree, s/x the distance by 0.1); Esc ends
// the program after its frame is presented.
#pragma once

#include <cstdint>

#include "fluids/orbit_camera.h"
#include "water/wave_sheet.h"

namespace wave_sheet_gl {

struct State {
  SheetNodes nodes;
  double t = 0;
  OrbitCamera camera;  // yaw and pitch whole degrees, reduced to -359..359 every frame
  int key = 0;         // the key of the frame, 0 when none was read
};

// The flat colour of cell (i, j) as it is handed to OpenGL, which clamps it to 0..1.
struct CellColour {
  double r = 0;
  double g = 0;
  double b = 0;
};
CellColour SheetCellColour(int32_t i, int32_t j);

void Setup(State& s);
bool Frame(State& s);

// Frame pieces, in the order Frame runs them.
// The key's change to the camera; every code not in the table changes nothing.
void ApplyKey(State& s);
// yaw and pitch := the remainder of their division by 360, with the sign of the dividend.
void ReduceAngles(OrbitCamera& camera);
// Each cell's quad, then its four edges in black.
void DrawSheet(const State& s);

}  // namespace wave_sheet_gl

void WaveSheetGL();
