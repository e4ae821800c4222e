// The window's OpenGL context: made current by SelectGLTarget, presented by SetRefreshMode.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/fp_env.h"
#include "platform/gl_api.h"
#include "platform/kit_state.h"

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

}  // namespace
}  // namespace kit

using kit::state;

void SelectGLTarget(int target) {
  if (!state.window) return;
  FloatTrapsMasked masked;
  if (target == 0) {
    SDL_GL_MakeCurrent(state.window, nullptr);
    return;
  }
  if (!state.glWindow) kit::CreateWindow(true);  // a window for OpenGL must be made as one
  if (!state.glContext) {
    state.glContext = SDL_GL_CreateContext(state.window);
    if (!state.glContext) {
      std::fprintf(stderr, "The OpenGL context cannot be created: %s\n", SDL_GetError());
      std::exit(1);
    }
  }
  SDL_GL_MakeCurrent(state.window, state.glContext);
  SDL_GL_SetSwapInterval(0);  // presentation is throttled by the kit, never by the driver
  if (GLLibrariesLoaded()) gl::Viewport(0, 0, state.width, state.height);
}

// Mode 2 presents the OpenGL frame; the kit knows no other mode.
void SetRefreshMode(int mode) {
  if (mode != 2 || !state.glContext || !state.glWindow) return;
  {
    FloatTrapsMasked masked;
    if (state.captureGL && GLLibrariesLoaded()) kit::CaptureFrame();
    if (!state.testMode) {
      // Programs redraw every frame, so a frame that comes sooner than the display can show it is
      // simply not swapped in.
      const uint64_t now = kit::NowMs();
      if (now - state.lastPresentMs >= kit::kPresentIntervalMs) {
        SDL_GL_SwapWindow(state.window);
        state.lastPresentMs = now;
      }
    }
  }
  kit::PumpIfDue();
}
