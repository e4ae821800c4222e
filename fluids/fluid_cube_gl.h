// fluid_cube_gl: 1728 particles of liquid in a cube, one fluid step a frame, drawn with OpenGL as
// small spheres with a streak each inside a grey cube outline, seen through the orbit camera.
// Gravity turns with the camera. "a"/"z" zoom, held arrows and the right-button drag orbit, Space
// switches viscosity, Enter restarts the liquid, Esc ends the program.
#pragma once

#include <GL/glu.h>

#include <array>
#include <cstdint>

#include "fluids/density_relaxation.h"
#include "fluids/orbit_camera.h"
#include "fluids/sphere_culling.h"
#include "fluids/sphere_list.h"

namespace fluid_cube_gl {

constexpr int32_t kSlots = 1729;
constexpr int32_t kParticles = 1728;
constexpr double kGravity = 0.02;    // per step, along the tilted direction
constexpr double kWorldShift = 125;  // world x and z to OpenGL: the box centre becomes (0, 125, 0)
constexpr double kSphereRadius = 0.7;
constexpr int kSphereSlices = 3;
constexpr int kSphereStacks = 3;

struct State {
  std::array<FluidParticle<Vec3>, kSlots> particles;
  NeighbourLinks links{kSlots};  // the links of the last step
  int32_t count = 0;
  FluidParams3 params;
  OrbitCamera camera;
  Vec3 gravityDirection;  // GravityTilt of this frame
  bool viscosity = true;
  int key = 0;                    // the key of the frame, 0 when none was read
  GLUquadric* quadric = nullptr;  // made once at start, used for every sphere
  SphereList sphere;  // gluSphere(quadric, 0.7, 3, 3) compiled once at start, called per particle
  bool backFacesCulled = false;  // whether the last frame culled the spheres' back faces
};

void Setup(State& s);
// The restart point: the settings and every particle back to the start block (Enter comes here).
void Restart(State& s);
bool Frame(State& s);

// Frame pieces, in the order Frame runs them.
void ReadCameraKeys(State& s);
void StepFluid(State& s);
void DrawParticles(State& s);
void DrawCube();

}  // namespace fluid_cube_gl

void FluidCubeGL();
