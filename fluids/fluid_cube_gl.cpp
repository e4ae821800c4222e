/*
 * Runs the liquid-cube program with OpenGL. Setup opens the window, compiles one sphere display
 * list and starts the orbit camera, then calls Restart for the liquid. Each Frame reads that
 * frame's key and the held arrows, turns the camera and steps the fluid with gravity tilted by the
 * camera's angles. It then draws each particle and the cube outline, and only afterwards acts on
 * Space, Enter or Esc.
 */
#include "fluids/fluid_cube_gl.h"

#include "fluids/gravity_tilt.h"
#include "fluids/start_block.h"
#include "platform/frame_key.h"
#include "platform/gl_api.h"
#include "platform/graph.h"
#include "platform/runtime.h"

namespace fluid_cube_gl {

void Setup(State& s) {
  OpenGraphWindow(3, 6, "VORTANIQ");
  SelectGLTarget(1);
  s.quadric = glu::NewQuadric();
  s.sphere = CompileSphereList(s.quadric, kSphereRadius, kSphereSlices, kSphereStacks);
  StartOrbitCamera(s.camera, FluidCubeGlOrbit);
  s.viscosity = true;
  s.key = 0;
  Restart(s);
}

void Restart(State& s) {
  s.params = FluidCubeGlParams();
  // Count stays below kSlots, which is the link table's capacity, so NeighbourScan never aborts.
  s.count = kParticles;
  StartBlock(s.particles.data(), s.count, s.params.viscLinear, s.params.viscQuadratic);
}

void ReadCameraKeys(State& s) {
  OrbitCamera& c = s.camera;
  if (s.key == 'a') c.distance = c.distance - 10;
  if (s.key == 'z') c.distance = c.distance + 10;
  // Held arrows act once a frame each, whether or not they also reach the key ring.
  if (GetAsyncKeyState(38) < 0) c.pitch = c.pitch - 1;
  if (GetAsyncKeyState(40) < 0) c.pitch = c.pitch + 1;
  if (GetAsyncKeyState(37) < 0) c.yaw = c.yaw - 1;
  if (GetAsyncKeyState(39) < 0) c.yaw = c.yaw + 1;
}

void StepFluid(State& s) {
  s.gravityDirection = GravityTilt(s.camera.yaw, s.camera.pitch);
  // Gravity is overwritten every frame, so whatever Restart put into params.gravity lasts only
  // until the next step.
  s.params.gravity = kGravity * s.gravityDirection;
  DensityRelaxation(s.particles.data(), s.count, s.links, s.params, s.viscosity,
                    SoftWallStage<Vec3>{s.params.wallLo, s.params.wallHi}, NoMouse{});
}

namespace {

// The particles' spheres in OpenGL coordinates, all wholly beyond the near plane.
bool SpheresBeyondNearPlane(const State& s) {
  const NearPlane plane = OrbitNearPlane(s.camera);
  for (int32_t i = 0; i < s.count; ++i) {
    const Vec3& p = s.particles[i].pos;
    // World x and z run 0 to 250 and are shifted by 125 to centre the box in OpenGL; y is left
    // unchanged.
    const Vec3 centre{p.x - kWorldShift, p.y, p.z - kWorldShift};
    if (!SphereBeyondNearPlane(plane, centre, kSphereRadius)) return false;
  }
  return true;
}

}  // namespace

void DrawParticles(State& s) {
  // A single sphere that is not wholly beyond the near plane turns culling off for the whole
  // frame.
  s.backFacesCulled = s.sphere.cullWhenSafe && SpheresBeyondNearPlane(s);
  CullBackFaces(s.backFacesCulled);
  for (int32_t i = 0; i < s.count; ++i) {
    const FluidParticle<Vec3>& p = s.particles[i];
    FluidColour c = DensityColour(p.density);
    if (s.viscosity) c = ViscosityTint(c);
    const float r = static_cast<float>(c.r), g = static_cast<float>(c.g),
                b = static_cast<float>(c.b);
    gl::Color3f(r, g, b);
    gl::PushMatrix();
    gl::Translatef(static_cast<float>(p.pos.x - kWorldShift), static_cast<float>(p.pos.y),
                   static_cast<float>(p.pos.z - kWorldShift));
    DrawSphere(s.sphere);
    gl::PopMatrix();
    // The streak from the position before the prediction to the predicted one.
    gl::Color3f(r, g, b);
    gl::Begin(GL_LINES);
    gl::Vertex3d(p.prev.x - kWorldShift, p.prev.y, p.prev.z - kWorldShift);
    gl::Vertex3d(p.pos.x - kWorldShift, p.pos.y, p.pos.z - kWorldShift);
    gl::End();
  }
}

void DrawCube() {
  // These bounds are the world box 0 to 250 after the kWorldShift of x and z.
  constexpr double lo = -125, hi = 125, bottom = 0, top = 250;
  // Corners of a face z = const, in order round the face.
  constexpr double corner[4][2] = {{lo, bottom}, {hi, bottom}, {hi, top}, {lo, top}};
  gl::Color3f(0.5f, 0.5f, 0.5f);
  gl::Begin(GL_LINES);
  // The four edges of each z face plus the four joining edges make the cube's twelve edges.
  for (double z : {lo, hi}) {
    for (int k = 0; k < 4; ++k) {
      gl::Vertex3d(corner[k][0], corner[k][1], z);
      gl::Vertex3d(corner[(k + 1) % 4][0], corner[(k + 1) % 4][1], z);
    }
  }
  for (int k = 0; k < 4; ++k) {
    gl::Vertex3d(corner[k][0], corner[k][1], lo);
    gl::Vertex3d(corner[k][0], corner[k][1], hi);
  }
  gl::End();
}

bool Frame(State& s) {
  s.key = ReadFrameKey();
  ReadCameraKeys(s);
  const int x = OrbitPointerCoordinate(s.camera, MouseX());
  const int y = OrbitPointerCoordinate(s.camera, MouseY());
  TurnOrbitCamera(s.camera, x, y, MouseButtons());
  ApplyOrbitCamera(s.camera);
  StepFluid(s);
  DrawParticles(s);
  DrawCube();
  gl::Flush();
  SetRefreshMode(2);
  // Space is read after drawing, so this frame's colours still follow the old viscosity setting.
  if (s.key == ' ') s.viscosity = !s.viscosity;  // rules the next step and the next colours
  if (s.key == 13) Restart(s);
  // 27 is Esc; returning false ends the loop in FluidCubeGL, which then frees the sphere list.
  return s.key != 27;
}

}  // namespace fluid_cube_gl

void FluidCubeGL() {
  static fluid_cube_gl::State s;
  fluid_cube_gl::Setup(s);
  while (fluid_cube_gl::Frame(s)) {
  }
  DeleteSphereList(s.sphere);
  SelectGLTarget(0);
  CloseGraphWindow();
  EndProgram();
}
