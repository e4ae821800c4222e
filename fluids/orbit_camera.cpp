/*
 * Holds the orbit camera between frames and turns it into OpenGL state. StartOrbitCamera copies a
 * program's settings into the live fields. Each frame, TurnOrbitCamera changes yaw and pitch from
 * the pointer, ComputeOrbitView derives the eye, up vector and clip planes, and ApplyOrbitCamera
 * loads them. StartOrbitCamera must run first, since the others read camera.settings.
 */
#include "fluids/orbit_camera.h"

#include <cmath>

#include "platform/gl_api.h"
#include "points3d/fly_camera.h"

void StartOrbitCamera(OrbitCamera& camera, const OrbitCameraSettings& settings) {
  camera.yaw = settings.yaw;
  camera.pitch = settings.pitch;
  camera.distance = settings.distance;
  camera.fovy = settings.fovy;
  camera.aspect = 1.0;
  camera.previousX = 0;
  camera.previousY = 0;
  camera.settings = settings;
}

int OrbitPointerCoordinate(const OrbitCamera& camera, int raw) {
  return PointerCoordinate(raw, camera.settings.signedPointer);
}

// Only a buttons value of exactly 2 turns the camera, so the right button held with any other does
// not. Example: previous (100, 50), now (103, 48): yaw grows by 3 and pitch falls by 2.
void TurnOrbitCamera(OrbitCamera& camera, int x, int y, int buttons) {
  if (buttons == 2) {
    camera.yaw = camera.yaw + (x - camera.previousX);
    camera.pitch = camera.pitch + (y - camera.previousY);
  }
  camera.previousX = x;
  camera.previousY = y;
}

OrbitView ComputeOrbitView(const OrbitCamera& camera) {
  const OrbitCameraSettings& s = camera.settings;
  // The angles and the eye in extended precision, as the system computes them, stored as doubles.
  constexpr long double pi = 3.14159265358979323846264338327950288L;
  const long double a = camera.yaw * pi / 180;
  const long double e = camera.pitch * pi / 180;
  const long double d = s.eyeFactor * camera.distance;
  const long double ce = std::cos(e);
  OrbitView v;
  v.eye = {static_cast<double>(-d * std::sin(a) * ce), static_cast<double>(d * std::sin(e)),
           static_cast<double>(d * std::cos(a) * ce)};
  v.upY = static_cast<double>(ce);
  // With WaveSheetGlOrbit, distance 100, nearDivisor 4 and farFactor 10 give planes at 25 and
  // 1000, and eyeFactor 2 puts the eye at radius 200.
  v.zNear = camera.distance / s.nearDivisor;
  v.zFar = s.farFactor * camera.distance;
  return v;
}

void ApplyOrbitCamera(const OrbitCamera& camera) {
  const OrbitView v = ComputeOrbitView(camera);
  const Vec3 t = camera.settings.target;
  gl::MatrixMode(GL_PROJECTION);
  gl::LoadIdentity();
  glu::Perspective(camera.fovy, camera.aspect, v.zNear, v.zFar);
  gl::MatrixMode(GL_MODELVIEW);
  gl::LoadIdentity();
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl::Enable(GL_DEPTH_TEST);
  gl::LoadIdentity();
  glu::LookAt(v.eye.x, v.eye.y, v.eye.z, t.x, t.y, t.z, 0, v.upY, 0);
}
