// A headless OpenGL program under test: OpenGL and GLU loaded, the kit in test mode, every
// presented frame read back, and the program's state off the stack. Release gives back what the
// program's own end would (its quadric, its display list) before the window goes.
//
// Also what the tests of the spheres' back-face culling share: a window whose OpenGL context no
// frame of the program has touched, to draw reference frames in; the culling state OpenGL holds
// after a frame; and where the near plane OpenGL used lies against the spheres drawn.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl_api.h"
#include "platform/graph.h"
#include "platform/test_hooks.h"
#include "points3d/vec3.h"

namespace testsupport {

template <class State, void (*StartProgram)(State&)>
class GLProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(LoadGLLibraries("libGL.so.1", "libGLU.so.1", error)) << error;
    testhooks::EnterTestMode();
    testhooks::CaptureGLFrames(true);
    s = std::make_unique<State>();
    StartProgram(*s);
  }
  void TearDown() override {
    testhooks::CaptureGLFrames(false);
    testhooks::ClearInput();
    if (!s) return;  // the libraries did not load: nothing was opened
    Release(*s);
    SelectGLTarget(0);
    CloseGraphWindow();
  }
  virtual void Release(State&) {}

  std::unique_ptr<State> s;
};

// Opens a new 800 x 600 OpenGL window in place of the current one: its context is new, in the
// state OpenGL gives every context, which nothing the program drew before can have changed. The
// program's context goes with the old window, and its display lists with it.
inline void OpenFreshGLWindow() {
  OpenGraphWindow(3, 6, "reference");
  SelectGLTarget(1);
}

// Expects the culling state OpenGL holds now to be the one the guard chose for the frame: culling
// on exactly when it culled, of back faces, with counter-clockwise faces in front.
inline void ExpectCullingState(bool culled) {
  GLint on = -1, mode = 0, front = 0;
  gl::GetIntegerv(GL_CULL_FACE, &on);
  gl::GetIntegerv(GL_CULL_FACE_MODE, &mode);
  gl::GetIntegerv(GL_FRONT_FACE, &front);
  EXPECT_EQ(gl::GetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(on != 0, culled) << "back-face culling left " << (on ? "on" : "off");
  EXPECT_EQ(mode, GL_BACK);
  EXPECT_EQ(front, GL_CCW);
}

// The near plane of the frame just drawn, read from the projection and modelview matrices OpenGL
// holds after it (a frame leaves the view its spheres were placed through loaded).
struct FrameNearPlane {
  bool usable = false;  // a perspective projection with its near plane in front of the eye
  double zNear = 0;
  double modelview[16] = {};

  // By how much the sphere lies beyond the near plane; 0 or less when the plane cuts it or it
  // lies nearer still.
  double Clearance(Vec3 centre, double radius) const {
    const double* m = modelview;
    const double depth = -(m[2] * centre.x + m[6] * centre.y + m[10] * centre.z + m[14]);
    return depth - radius - zNear;
  }
};

inline FrameNearPlane ReadFrameNearPlane() {
  FrameNearPlane plane;
  double p[16];
  gl::GetDoublev(GL_PROJECTION_MATRIX, p);
  gl::GetDoublev(GL_MODELVIEW_MATRIX, plane.modelview);
  // A perspective projection holds -(f + n) / (f - n) at [10] and -2 f n / (f - n) at [14].
  plane.zNear = p[14] / (p[10] - 1);
  plane.usable = p[11] == -1 && std::isfinite(plane.zNear) && plane.zNear > 0;
  return plane;
}

// Pixels that differ between two frames of one size.
inline int DifferingPixels(const testhooks::RgbImage& a, const testhooks::RgbImage& b) {
  int n = 0;
  for (size_t k = 0; k + 2 < a.rgb.size() && k + 2 < b.rgb.size(); k += 3) {
    n += a.rgb[k] != b.rgb[k] || a.rgb[k + 1] != b.rgb[k + 1] || a.rgb[k + 2] != b.rgb[k + 2];
  }
  return n;
}

// Expects a program frame to match its plain form pixel for pixel.
inline void ExpectSameFrame(const testhooks::RgbImage& frame, const testhooks::RgbImage& plain) {
  ASSERT_EQ(frame.rgb.size(), plain.rgb.size());
  EXPECT_EQ(DifferingPixels(frame, plain), 0);
}

// How a sequence of frames chose: culled, drawn whole, and drawn whole right after a frame that
// culled (the only frames where culling left on from the frame before would show).
struct CullingTally {
  int culled = 0;
  int whole = 0;
  int culledThenWhole = 0;
};

inline CullingTally TallyCulling(const std::vector<bool>& culled) {
  CullingTally tally;
  for (size_t k = 0; k < culled.size(); ++k) {
    (culled[k] ? tally.culled : tally.whole) += 1;
    tally.culledThenWhole += k > 0 && culled[k - 1] && !culled[k];
  }
  return tally;
}

}  // namespace testsupport
