// The window's OpenGL context: made current by SelectGLTarget, presented by SetRefreshMode.
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/fp_env.h"
#include "platform/gl_api.h"
#include "platform/kit_state.h"
#include "platform/palette.h"

namespace kit {
namespace {

// Reads the finished back buffer into the test hook's frame, top row first.
void CaptureFrame() {
  testhooks::RgbImage& img = state.lastGLFrame;
  img.width = state.width;
  img.height = state.height;
  img.rgb.resize(static_cast<size_t>(img.width) * img.height * 3);
  std::vector<uint8_t> bottomUp(img.rgb.size());
  gl::Finish();
  gl::ReadBuffer(GL_BACK);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, img.width, img.height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
  const size_t row = static_cast<size_t>(img.width) * 3;
  for (int y = 0; y < img.height; ++y) {
    std::copy_n(&bottomUp[(img.height - 1 - y) * row], row, &img.rgb[y * row]);
  }
}

// Kit drawing onto the shown page of an OpenGL window (dots drawn "straight over the presented
// picture") is laid over the frame about to be presented, as single points in window pixels, and
// then taken off the page again: like drawing onto the window, it lasts until the next frame.
void LayKitDrawingOver() {
  Page& page = state.pages[state.shownPage];
  if (!state.shownDirty || state.glUnderlay.size() != page.pixels.size()) return;
  state.shownDirty = false;
  GLint texturing = 0, depthTest = 0, lighting = 0;
  GLdouble colour[4];
  gl::GetIntegerv(GL_TEXTURE_2D, &texturing);
  gl::GetIntegerv(GL_DEPTH_TEST, &depthTest);
  gl::GetIntegerv(GL_LIGHTING, &lighting);
  gl::GetDoublev(GL_CURRENT_COLOR, colour);
  gl::Disable(GL_TEXTURE_2D);
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_LIGHTING);
  gl::MatrixMode(GL_PROJECTION);
  gl::PushMatrix();
  gl::LoadIdentity();
  gl::Ortho(0, page.width, page.height, 0, -1, 1);
  gl::MatrixMode(GL_MODELVIEW);
  gl::PushMatrix();
  gl::LoadIdentity();
  gl::Begin(GL_POINTS);
  for (int y = 0; y < page.height; ++y) {
    const size_t row = static_cast<size_t>(y) * page.width;
    for (int x = 0; x < page.width; ++x) {
      const Color v = page.pixels[row + x];
      if (v == state.glUnderlay[row + x]) continue;
      const Rgb c = ColorToRgb(v, state.paletteMode);
      gl::Color3f(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f);
      gl::Vertex2f(x + 0.5f, y + 0.5f);
    }
  }
  gl::End();
  gl::PopMatrix();
  gl::MatrixMode(GL_PROJECTION);
  gl::PopMatrix();
  gl::MatrixMode(GL_MODELVIEW);
  gl::Color3f(static_cast<float>(colour[0]), static_cast<float>(colour[1]),
              static_cast<float>(colour[2]));
  if (texturing) gl::Enable(GL_TEXTURE_2D);
  if (depthTest) gl::Enable(GL_DEPTH_TEST);
  if (lighting) gl::Enable(GL_LIGHTING);
  page.pixels = state.glUnderlay;
}

}  // namespace
}  // namespace kit

using kit::state;

void SelectGLTarget(int target) {
  if (!state.open) return;
  FloatTrapsMasked masked;
  if (target == 0) {
    if (state.window) SDL_GL_MakeCurrent(state.window, nullptr);
    return;
  }
  // A window for OpenGL must be made as one; the program's first kit call after opening its
  // window is this one, so the plain window was never made and the user sees one window.
  if (!state.glWindow) kit::CreateWindow(true);
  if (!state.glContext) {
    state.glContext = SDL_GL_CreateContext(state.window);
    if (!state.glContext) kit::ExitNoOpenGL();
  }
  SDL_GL_MakeCurrent(state.window, state.glContext);
  state.glUnderlay = state.pages[state.shownPage].pixels;
  state.shownDirty = false;
  SDL_GL_SetSwapInterval(0);  // presentation is throttled by the kit, never by the driver
  if (GLLibrariesLoaded()) gl::Viewport(0, 0, state.width, state.height);
}

// Mode 2 presents the OpenGL frame; the kit knows no other mode.
void SetRefreshMode(int mode) {
  if (mode != 2 || !state.glContext || !state.glWindow) return;
  {
    FloatTrapsMasked masked;
    if (GLLibrariesLoaded()) kit::LayKitDrawingOver();
    if (state.captureGL && GLLibrariesLoaded()) kit::CaptureFrame();
  }
  // Paced to 60 frames a second, and every frame is swapped in.
  kit::PaceFrame();
  if (!state.testMode) {
    FloatTrapsMasked masked;
    SDL_GL_SwapWindow(state.window);
    kit::FirstFrameShown();
  }
  kit::PumpIfDue();
}
