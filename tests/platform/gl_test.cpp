// The window's OpenGL context headless: it draws, reads back top row first, covers the client area.
#include <gtest/gtest.h>

#include <string>

#include "platform/gl_api.h"
#include "platform/graph.h"
#include "platform/test_hooks.h"

namespace {

// Loads the GL libraries once for the whole suite; each test then runs in test mode with frame
// capture on, and teardown selects target 0 before closing the window.
class GLTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(LoadGLLibraries("libGL.so.1", "libGLU.so.1", error)) << error;
  }
  void SetUp() override {
    testhooks::EnterTestMode();
    // With capture on, the frame shown by SetRefreshMode(2) can be read back through LastGLFrame.
    testhooks::CaptureGLFrames(true);
  }
  void TearDown() override {
    SelectGLTarget(0);
    CloseGraphWindow();
  }
};

TEST_F(GLTest, DrawsAndReadsBackTopRowFirst) {
  // Twice, with different sizes: a second window gets its own working context.
  for (int mode : {6, 4}) {
    SCOPED_TRACE(mode);
    OpenGraphWindow(3, mode, "GL");
    SelectGLTarget(1);
    GLint viewport[4];
    gl::GetIntegerv(GL_VIEWPORT, viewport);
    // The maximum coordinates are inclusive, so a window with WindowMaxX() 799 has an 800-pixel
    // viewport.
    EXPECT_EQ(viewport[2], WindowMaxX() + 1);
    EXPECT_EQ(viewport[3], WindowMaxY() + 1);
    gl::ClearColor(0, 0, 1, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl::MatrixMode(GL_PROJECTION);
    gl::LoadIdentity();
    // Bottom is the height and top is 0, so y grows downwards and drawing coordinates match the
    // frame's rows.
    gl::Ortho(0, WindowMaxX() + 1, WindowMaxY() + 1, 0, -1, 1);  // window pixels, y downwards
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadIdentity();
    gl::Color3f(1, 0, 0);
    gl::Begin(GL_QUADS);  // the top-left quarter
    gl::Vertex2f(0, 0);
    gl::Vertex2f((WindowMaxX() + 1) / 2.0f, 0);
    gl::Vertex2f((WindowMaxX() + 1) / 2.0f, (WindowMaxY() + 1) / 2.0f);
    gl::Vertex2f(0, (WindowMaxY() + 1) / 2.0f);
    gl::End();
    gl::Flush();
    SetRefreshMode(2);
    const testhooks::RgbImage& frame = testhooks::LastGLFrame();
    ASSERT_EQ(frame.width, WindowMaxX() + 1);
    ASSERT_EQ(frame.height, WindowMaxY() + 1);
    // Each sample sits 2 or 3 pixels away from the quad's edges, so how edge pixels are rasterised
    // cannot matter. With a maximum of 799 by 599, (397, 297) is red and (402, 2) is blue; red at
    // (2, 2) proves the top row is read first.
    EXPECT_TRUE(frame.Is(2, 2, 255, 0, 0));
    EXPECT_TRUE(frame.Is(WindowMaxX() / 2 - 2, WindowMaxY() / 2 - 2, 255, 0, 0));
    EXPECT_TRUE(frame.Is(WindowMaxX() / 2 + 3, 2, 0, 0, 255));
    EXPECT_TRUE(frame.Is(2, WindowMaxY() - 2, 0, 0, 255));
    EXPECT_EQ(gl::GetError(), GLenum{GL_NO_ERROR});
    // The pages live on beside the context.
    PlotPixel(1, 1, ColorFromRGB(255, 255, 0));
    // Page 0 still takes kit drawing while the GL context is open.
    EXPECT_TRUE(testhooks::ReadPage(0).Is(1, 1, 255, 255, 0));
  }
}

TEST_F(GLTest, DepthBufferWorks) {
  OpenGraphWindow(3, 4, "GL");
  SelectGLTarget(1);
  GLint depthBits = 0;
  gl::GetIntegerv(GL_DEPTH_BITS, &depthBits);
  EXPECT_GE(depthBits, 16);
  gl::Enable(GL_DEPTH_TEST);
  gl::ClearColor(0, 0, 0, 1);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl::MatrixMode(GL_PROJECTION);
  gl::LoadIdentity();
  gl::MatrixMode(GL_MODELVIEW);
  gl::LoadIdentity();
  // With identity matrices each quad covers the whole clip square, so every pixel gets both
  // colours.
  auto quad = [](float z, float r, float g) {
    gl::Color3f(r, g, 0);
    gl::Begin(GL_QUADS);
    gl::Vertex3f(-1, -1, z);
    gl::Vertex3f(1, -1, z);
    gl::Vertex3f(1, 1, z);
    gl::Vertex3f(-1, 1, z);
    gl::End();
  };
  quad(-0.5f, 1, 0);  // near
  // With the default GL_LESS test, depth maps z to (z+1)/2: 0.75 for this quad fails against the
  // near quad's 0.25.
  quad(0.5f, 0, 1);   // far, drawn later: hidden
  SetRefreshMode(2);
  EXPECT_TRUE(testhooks::LastGLFrame().Is(320, 240, 255, 0, 0));
  // Leaves depth testing off for whatever test runs next.
  gl::Disable(GL_DEPTH_TEST);
}

// Kit drawing onto the shown page of an OpenGL window lies over the next presented frame, once.
TEST_F(GLTest, KitDrawingLiesOverTheNextFrameOnly) {
  OpenGraphWindow(3, 4, "GL");
  SelectGLTarget(1);
  gl::Enable(GL_TEXTURE_2D);  // the program's own state must survive the overlay
  gl::Color3f(0.25f, 0.5f, 1.0f);
  auto frame = [] {
    gl::ClearColor(0, 0, 1, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    SetRefreshMode(2);
    return testhooks::LastGLFrame();
  };
  // Presents one frame first, so the ellipse drawn after it belongs to the next frame.
  frame();
  SetDrawColor(ColorFromRGB(255, 0, 0));
  SetFillBrush(1, ColorFromRGB(255, 0, 0));
  DrawFilledEllipse(100, 50, 2, 2);
  EXPECT_TRUE(testhooks::ReadPage(0).Is(100, 50, 255, 0, 0));
  const auto withDot = frame();
  EXPECT_TRUE(withDot.Is(100, 50, 255, 0, 0));
  // A radius of 2 reaches x 102 but not x 104.
  EXPECT_TRUE(withDot.Is(102, 50, 255, 0, 0));
  EXPECT_TRUE(withDot.Is(104, 50, 0, 0, 255));
  EXPECT_TRUE(testhooks::ReadPage(0).Is(100, 50, 0, 0, 0)) << "taken off the page again";
  // A second frame with no new kit drawing shows only the clear colour, so the overlay is used
  // once.
  EXPECT_TRUE(frame().Is(100, 50, 0, 0, 255));
  GLint texturing = 0;
  gl::GetIntegerv(GL_TEXTURE_2D, &texturing);
  EXPECT_EQ(texturing, 1);
  GLdouble colour[4];
  gl::GetDoublev(GL_CURRENT_COLOR, colour);
  EXPECT_DOUBLE_EQ(colour[1], 0.5);
  gl::Disable(GL_TEXTURE_2D);
}

}  // namespace
