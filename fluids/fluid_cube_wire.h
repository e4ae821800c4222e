// fluid_cube_wire: the liquid of the fluid cube drawn by the software 3-D view: each particle as a
// thick coloured streak inside a white cube outline, seen through the flying camera. Gravity is
// fixed along +y, viscosity always on; the left button alone pulls and the right button alone
// pushes the liquid near a point in the plane z = 100 under the pointer's pixel. Holding Esc ends
// the program.
#pragma once

#include <array>
#include <cstdint>

#include "fluids/density_relaxation.h"
#include "points3d/fly_camera.h"

namespace fluid_cube_wire {

constexpr int32_t kSlots = 1801;
constexpr int32_t kParticles = 1728;
constexpr FlyCameraSettings kCamera = FluidCubeWireFly;
constexpr double NearPlane = kCamera.nearPlane;
constexpr double kMousePlaneZ = 100;
constexpr double kReachSquared = 1024;  // mouse forces act within distance 32 of the mouse point
constexpr double kDeadSquared = 16;     // and the pull not within distance 4

struct State {
  std::array<FluidParticle<Vec3>, kSlots> particles;
  NeighbourLinks links{kSlots};  // the links of the last step
  int32_t count = 0;
  FluidParams3 params;
  FlyCamera camera;
  Vec3 mouse;  // M: follows the pointer while a button is held, else keeps its last place
  bool pull = false;
  bool push = false;
  int16_t page = 0;
};

void Setup(State& s);
bool Frame(State& s);

// The mouse switches and M from this frame's pointer.
void ReadMouse(State& s, const FlyPointer& pointer);
// The mouse stage: MousePull and MousePush on one predicted particle.
void MouseForces(const State& s, FluidParticle<Vec3>& p);
void StepFluid(State& s);
void DrawParticles(const State& s);
void DrawCube(const State& s);

}  // namespace fluid_cube_wire

void FluidCubeWire();
