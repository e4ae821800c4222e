#include "fluids/orbit_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "fluids/gravity_tilt.h"
#include "platform/gl_api.h"
#include "platform/graph.h"
#include "platform/test_hooks.h"

namespace {

struct StartCase {
  const char* program;
  const OrbitCameraSettings* settings;
  Vec3 eye;
  double targetDistance, upY, zNear, zFar;
};

const StartCase kStarts[] = {
    {"fluid_cube_gl",
     &FluidCubeGlOrbit,
     {331.1198, 123.3802, 367.7458},
     494.8535,
     -0.9703,
     63.75,
     3570},
    {"wave_sheet_gl", &WaveSheetGlOrbit, {0, 0, 200}, 200, 1, 25, 1000},
    {"blob_volume_gl", &BlobVolumeGlOrbit, {0, 0, 120}, 120, 1, 15, 840},
};

TEST(OrbitCamera, StartViewOfEachProgram) {
  for (const StartCase& c : kStarts) {
    SCOPED_TRACE(c.program);
    OrbitCamera cam;
    StartOrbitCamera(cam, *c.settings);
    const OrbitView v = ComputeOrbitView(cam);
    EXPECT_NEAR(v.eye.x, c.eye.x, 5e-5);
    EXPECT_NEAR(v.eye.y, c.eye.y, 5e-5);
    EXPECT_NEAR(v.eye.z, c.eye.z, 5e-5);
    // The eye sits at the eye radius from the origin, not from the target.
    EXPECT_NEAR(Length(v.eye - cam.settings.target), c.targetDistance, 5e-5);
    EXPECT_NEAR(v.upY, c.upY, 5e-5);
    EXPECT_DOUBLE_EQ(v.zNear, c.zNear);
    EXPECT_DOUBLE_EQ(v.zFar, c.zFar);
    EXPECT_EQ(cam.aspect, 1.0);
  }
}

TEST(TurnOrbitCamera, RightButtonAloneTurnsByTheMotionSinceTheLastFrame) {
  OrbitCamera cam;
  StartOrbitCamera(cam, FluidCubeGlOrbit);
  // First frame: the previous pointer is (0, 0), so a drag under way jumps by the full coordinates.
  TurnOrbitCamera(cam, 400, 300, 2);
  EXPECT_EQ(cam.yaw, 138 + 400);
  EXPECT_EQ(cam.pitch, 166 + 300);
  // Moves without the right button alone only update the previous pointer.
  for (int buttons : {0, 1, 3, 2 | 8, 2 | 16}) {
    TurnOrbitCamera(cam, 500 + buttons, 250, buttons);
    EXPECT_EQ(cam.yaw, 538) << buttons;
    EXPECT_EQ(cam.pitch, 466) << buttons;
  }
  TurnOrbitCamera(cam, 500 + (2 | 16) - 20, 260, 2);
  EXPECT_EQ(cam.yaw, 518);  // unbounded: well past 360, never reduced
  EXPECT_EQ(cam.pitch, 476);
}

TEST(GravityTilt, FollowsTheCameraAngles) {
  struct Case {
    double yaw, pitch;
    Vec3 g;
  };
  const Case cases[] = {
      {138, 166, {0, 1, 0}},  // the start view: along +y
      {138, 256, {1, 0, 0}},  // after 90 frames of Down
      {228, 256, {0, 0, 1}},  // and 90 frames of Right
      {138, 346, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    const Vec3 g = GravityTilt(c.yaw, c.pitch);
    EXPECT_NEAR(g.x, c.g.x, 1e-15) << c.yaw << " " << c.pitch;
    EXPECT_NEAR(g.y, c.g.y, 1e-15) << c.yaw << " " << c.pitch;
    EXPECT_NEAR(g.z, c.g.z, 1e-15) << c.yaw << " " << c.pitch;
  }
}

// The matrices gluPerspective and gluLookAt are documented to make, built here by hand.
void Perspective(double fovy, double aspect, double n, double f, double m[16]) {
  const double cot = 1 / std::tan(fovy * std::numbers::pi / 360);
  for (int i = 0; i < 16; ++i) m[i] = 0;
  m[0] = cot / aspect;
  m[5] = cot;
  m[10] = (f + n) / (n - f);
  m[11] = -1;
  m[14] = 2 * f * n / (n - f);
}

void LookAt(Vec3 eye, Vec3 centre, Vec3 up, double m[16]) {
  Vec3 f = centre - eye;
  f = f / Length(f);
  Vec3 s = Cross(f, up);
  s = s / Length(s);
  const Vec3 u = Cross(s, f);
  const double rows[3][3] = {{s.x, s.y, s.z}, {u.x, u.y, u.z}, {-f.x, -f.y, -f.z}};
  for (int i = 0; i < 16; ++i) m[i] = 0;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m[c * 4 + r] = rows[r][c];  // column-major
    m[12 + r] = -(rows[r][0] * eye.x + rows[r][1] * eye.y + rows[r][2] * eye.z);
  }
  m[15] = 1;
}

class OrbitCameraGL : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(LoadGLLibraries("libGL.so.1", "libGLU.so.1", error)) << error;
    testhooks::EnterTestMode();
    OpenGraphWindow(3, 6, "TEST");
    SelectGLTarget(1);
  }
  void TearDown() override {
    SelectGLTarget(0);
    CloseGraphWindow();
  }
};

TEST_F(OrbitCameraGL, LoadsTheProjectionAndViewOfEachProgram) {
  for (const StartCase& c : kStarts) {
    SCOPED_TRACE(c.program);
    OrbitCamera cam;
    StartOrbitCamera(cam, *c.settings);
    cam.yaw += 7;  // off the axes, so every entry of the view matters
    cam.pitch -= 11;
    ApplyOrbitCamera(cam);
    double projection[16], view[16], wantProjection[16], wantView[16];
    gl::GetDoublev(GL_PROJECTION_MATRIX, projection);
    gl::GetDoublev(GL_MODELVIEW_MATRIX, view);
    const OrbitView v = ComputeOrbitView(cam);
    Perspective(cam.fovy, 1.0, v.zNear, v.zFar, wantProjection);
    LookAt(v.eye, cam.settings.target, {0, v.upY, 0}, wantView);
    // OpenGL keeps its matrices in single precision; the translation column sums terms of the
    // size of the eye radius.
    const double translationTolerance = 1e-6 * (1 + Length(v.eye));
    for (int i = 0; i < 16; ++i) {
      EXPECT_NEAR(projection[i], wantProjection[i], 1e-5 * (1 + std::fabs(wantProjection[i]))) << i;
      EXPECT_NEAR(view[i], wantView[i], i >= 12 ? translationTolerance : 1e-6) << i;
    }
    GLint depthTest = 0;
    gl::GetIntegerv(GL_DEPTH_TEST, &depthTest);
    EXPECT_EQ(depthTest, 1);
  }
}

}  // namespace
