#include "fluids/fluid_cube_wire.h"

#include "fluids/start_block.h"
#include "platform/graph.h"
#include "platform/runtime.h"

namespace fluid_cube_wire {

void Setup(State& s) {
  OpenGraphWindow(3, 6, "VORTANIQ");
  s.page = 0;
  StartFlyCamera(s.camera, kCamera);
  s.params = FluidCubeWireParams();
  s.count = kParticles;
  StartBlock(s.particles.data(), s.count, s.params.viscLinear, s.params.viscQuadratic);
  s.mouse = {};
  s.pull = false;
  s.push = false;
}

void ReadMouse(State& s, const FlyPointer& pointer) {
  // The whole button set counts: with both buttons, Shift or Ctrl neither switch is set.
  s.pull = pointer.buttons == 1;
  s.push = pointer.buttons == 2;
  // The pointer's pixel is taken as world x and y (y turned about 250) whatever the camera does.
  if (pointer.buttons != 0)
    s.mouse = {static_cast<double>(pointer.x), 250.0 - pointer.y, kMousePlaneZ};
}

void MouseForces(const State& s, FluidParticle<Vec3>& p) {
  const Vec3 d = p.pos - s.mouse;
  const double d2 = d.x * d.x + d.y * d.y + d.z * d.z;
  if (s.pull && kDeadSquared < d2 && d2 < kReachSquared) {
    p.shift = {p.shift.x - 0.1 * d.x / d2, p.shift.y - 0.1 * d.y / d2, p.shift.z - 0.1 * d.z / d2};
  }
  if (s.push && d2 < kReachSquared) p.shift = p.shift + d / 64;
}

void StepFluid(State& s) {
  DensityRelaxation(s.particles.data(), s.count, s.links, s.params, true,
                    SoftWallStage<Vec3>{s.params.wallLo, s.params.wallHi},
                    [&s](FluidParticle<Vec3>& p) { MouseForces(s, p); });
}

void DrawParticles(const State& s) {
  for (int32_t i = 0; i < s.count; ++i) {
    const FluidParticle<Vec3>& p = s.particles[i];
    const FluidColour c = DensityColour(p.density);
    SetDrawColor(ColorFromRGB(255 * c.r, 255 * c.g, 255 * c.b));
    SetPenStyle(0, 0, 3);
    Line3D(s.camera, p.prev, p.pos);
  }
}

void DrawCube(const State& s) {
  SetDrawColor(ColorFromRGB(255, 255, 255));
  SetPenStyle(0, 0, 1);
  constexpr double e = 250;
  const FlyCamera& c = s.camera;
  // The three edges from (0, 0, 0), the three from (250, 250, 250), then the six others.
  Line3D(c, 0, 0, 0, e, 0, 0);
  Line3D(c, 0, 0, 0, 0, e, 0);
  Line3D(c, 0, 0, 0, 0, 0, e);
  Line3D(c, e, e, e, 0, e, e);
  Line3D(c, e, e, e, e, 0, e);
  Line3D(c, e, e, e, e, e, 0);
  Line3D(c, e, 0, 0, e, e, 0);
  Line3D(c, e, 0, 0, e, 0, e);
  Line3D(c, 0, e, 0, e, e, 0);
  Line3D(c, 0, e, 0, 0, e, e);
  Line3D(c, 0, 0, e, e, 0, e);
  Line3D(c, 0, 0, e, 0, e, e);
}

bool Frame(State& s) {
  const FlyPointer pointer = FlyCameraFrame(s.camera);
  ReadMouse(s, pointer);
  StepFluid(s);
  SelectDrawPage(s.page);
  s.page = static_cast<int16_t>(1 - s.page);
  ShowPage(s.page);
  ClearWindow();
  DrawParticles(s);
  DrawCube(s);
  return GetAsyncKeyState(27) >= 0;  // Esc held at the end of the frame ends the program
}

}  // namespace fluid_cube_wire

void FluidCubeWire() {
  static fluid_cube_wire::State s;
  fluid_cube_wire::Setup(s);
  while (fluid_cube_wire::Frame(s)) {
  }
  CloseGraphWindow();
  EndProgram();
}
