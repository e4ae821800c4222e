#include "water/wave_sheet_gl.h"

#include "platform/frame_key.h"
#include "platform/gl_api.h"
#include "platform/graph.h"
#include "platform/runtime.h"

namespace wave_sheet_gl {

namespace {

// The drawn position of node (a, b): its rest point plus its displacement, summed in double and
// handed over in single precision.
void SheetVertex(const SheetNodes& nodes, int32_t a, int32_t b) {
  const SheetNode& n = nodes.At(a, b);
  gl::Vertex3f(static_cast<float>(a + n.dx), static_cast<float>(b + n.dy),
               static_cast<float>(kSheetRestZ + n.dz));
}

double Remainder360(double angle) { return static_cast<double>(static_cast<int32_t>(angle) % 360); }

}  // namespace

CellColour SheetCellColour(int32_t i, int32_t j) {
  return {0.2 - j / 10.0, 0.7 - i / 10.0, 1 - (i + j) / 20.0};
}

void Setup(State& s) {
  OpenGraphWindow(3, 6, "OSKAVETH");
  SelectGLTarget(1);
  s.t = 0;
  StartOrbitCamera(s.camera, WaveSheetGlOrbit);
  s.key = 0;
}

void ApplyKey(State& s) {
  OrbitCamera& c = s.camera;
  switch (s.key) {
    case 72:
      c.pitch = c.pitch - 5;
      break;  // Up arrow or "H"
    case 80:
      c.pitch = c.pitch + 5;
      break;  // Down arrow or "P"
    case 75:
      c.yaw = c.yaw - 5;
      break;  // Left arrow or "K"
    case 77:
      c.yaw = c.yaw + 5;
      break;  // Right arrow or "M"
    case 'a':
      c.fovy = c.fovy - 1;
      break;
    case 'z':
      c.fovy = c.fovy + 1;
      break;
    case 's':
      c.distance = static_cast<double>(c.distance + 0.1L);
      break;
    case 'x':
      c.distance = static_cast<double>(c.distance - 0.1L);
      break;
    default:
      break;
  }
}

void ReduceAngles(OrbitCamera& camera) {
  camera.yaw = Remainder360(camera.yaw);
  camera.pitch = Remainder360(camera.pitch);
}

void DrawSheet(const State& s) {
  for (int32_t j = -kSheetHalfRows; j < kSheetHalfRows; ++j) {
    for (int32_t i = -kSheetHalfColumns; i < kSheetHalfColumns; ++i) {
      const CellColour c = SheetCellColour(i, j);
      gl::Begin(GL_QUADS);
      gl::Color3f(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b));
      SheetVertex(s.nodes, i, j);          // A
      SheetVertex(s.nodes, i + 1, j);      // B
      SheetVertex(s.nodes, i + 1, j + 1);  // C
      SheetVertex(s.nodes, i, j + 1);      // D
      gl::End();
      gl::Begin(GL_LINES);
      gl::Color3f(0, 0, 0);
      SheetVertex(s.nodes, i, j);  // A-B
      SheetVertex(s.nodes, i + 1, j);
      SheetVertex(s.nodes, i + 1, j);  // B-C
      SheetVertex(s.nodes, i + 1, j + 1);
      SheetVertex(s.nodes, i + 1, j + 1);  // C-D
      SheetVertex(s.nodes, i, j + 1);
      SheetVertex(s.nodes, i, j);  // A-D
      SheetVertex(s.nodes, i, j + 1);
      gl::End();
    }
  }
}

bool Frame(State& s) {
  s.key = ReadFrameKey();
  ApplyKey(s);
  ReduceAngles(s.camera);
  ApplyOrbitCamera(s.camera);
  FillSheetNodes(s.nodes, s.t, 1);
  DrawSheet(s);
  gl::Flush();
  SetRefreshMode(2);
  s.t = s.t + kSheetTimeStep;
  return s.key != 27;  // Esc ends the program once its frame is presented
}

}  // namespace wave_sheet_gl

void WaveSheetGL() {
  static wave_sheet_gl::State s;
  wave_sheet_gl::Setup(s);
  while (wave_sheet_gl::Frame(s)) {
  }
  SelectGLTarget(0);
  CloseGraphWindow();
  EndProgram();
}
