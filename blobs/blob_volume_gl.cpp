/*
 * Runs the 3-D blob field as OpenGL spheres. Setup opens the window, switches drawing to the
 * OpenGL target, starts the orbit camera and compiles one sphere list that every voxel reuses.
 * Each Frame reads the keys and mouse into the camera, applies it, and draws the band through
 * VoxelPass from the current counter. Only after the pass does it advance the counter, then it
 * adds the white cube and flushes. Teardown deletes the list and returns to target 0 before the
 * window closes.
 */
#include "blobs/blob_volume_gl.h"

#include "platform/gl_api.h"
#include "platform/graph.h"
#include "platform/runtime.h"

namespace blob_volume_gl {

void Setup(State& s) {
  OpenGraphWindow(3, 6, "TRUNDEL");
  SelectGLTarget(1);
  StartOrbitCamera(s.camera, BlobVolumeGlOrbit);
  s.field = {};
  s.quadric = glu::NewQuadric();
  s.sphere = CompileSphereList(s.quadric, kSphereRadius, kSphereSlices, kSphereStacks);
  s.drawn = 0;
}

void ReadCameraKeys(State& s) {
  OrbitCamera& c = s.camera;
  // Each held key changes the distance or yaw by 5 per frame, so the rate of change follows the
  // frame rate.
  if (GetAsyncKeyState(38) < 0) c.distance = c.distance - 5;
  if (GetAsyncKeyState(40) < 0) c.distance = c.distance + 5;
  if (GetAsyncKeyState(37) < 0) c.yaw = c.yaw - 5;
  if (GetAsyncKeyState(39) < 0) c.yaw = c.yaw + 5;
}

void DrawBand(State& s) {
  // Which voxels the band holds is known only as they are drawn, so the guard takes every voxel
  // the grid could place a sphere at.
  const Vec3 lo{-kVoxelShift, -kVoxelShift, -kVoxelShift};
  const Vec3 hi{kVoxelSize - 1 - kVoxelShift, kVoxelSize - 1 - kVoxelShift,
                kVoxelSize - 1 - kVoxelShift};
  // Back faces are culled only when the sphere list allows it and the box of every possible sphere
  // centre, grown by the radius, lies beyond the near plane; otherwise both faces are drawn.
  s.backFacesCulled = s.sphere.cullWhenSafe &&
                      BoxOfSpheresBeyondNearPlane(OrbitNearPlane(s.camera), lo, hi, kSphereRadius);
  CullBackFaces(s.backFacesCulled);
  s.drawn = VoxelPass(s.field, [&s](int x, int y, int z, const RatioColorState& c) {
    // Divided by 256, not 255: a clamped 255 reaches OpenGL as 0.99609375.
    gl::Color3f(static_cast<float>(c.red / 256), static_cast<float>(c.green / 256),
                static_cast<float>(c.blue / 256));
    gl::PushMatrix();
    // Voxel indices 0 to 39 map to -20 to 19, well inside the ±40 cube.
    gl::Translatef(static_cast<float>(x - kVoxelShift), static_cast<float>(y - kVoxelShift),
                   static_cast<float>(z - kVoxelShift));
    DrawSphere(s.sphere);
    gl::PopMatrix();
  });
}

void DrawFrameCube() {
  gl::Color3f(1, 1, 1);
  gl::Begin(GL_LINES);
  for (const auto& edge : kFrameCubeEdges) {
    for (int k : edge) {
      const Vec3 p = FrameCubeCorner(k);
      gl::Vertex3d(p.x, p.y, p.z);
    }
  }
  gl::End();
}

bool Frame(State& s) {
  ReadCameraKeys(s);
  const int x = OrbitPointerCoordinate(s.camera, MouseX());
  const int y = OrbitPointerCoordinate(s.camera, MouseY());
  TurnOrbitCamera(s.camera, x, y, MouseButtons());
  ApplyOrbitCamera(s.camera);
  DrawBand(s);
  // The counter advances after the pass, so this frame used n and the next frame uses n + 1.
  s.field.n = NextFrameCount(s.field.n);
  DrawFrameCube();
  gl::Flush();
  SetRefreshMode(2);
  return GetAsyncKeyState(27) >= 0;  // Esc held at the end of the frame ends the program
}

}  // namespace blob_volume_gl

void BlobVolumeGL() {
  static blob_volume_gl::State s;
  blob_volume_gl::Setup(s);
  while (blob_volume_gl::Frame(s)) {
  }
  // The list is deleted while the OpenGL target is still selected, then drawing returns to target
  // 0 before the window closes.
  DeleteSphereList(s.sphere);
  SelectGLTarget(0);
  CloseGraphWindow();
  EndProgram();
}
