// Test hooks: scripted input, page read-back and captured OpenGL frames for headless tests.
#include "platform/test_hooks.h"

#include "platform/kit_state.h"
#include "platform/palette.h"

using kit::state;

namespace testhooks {

void EnterTestMode() {
  state.testMode = true;
  state.pauseHook = nullptr;
  ClearInput();
}

void InjectKeyCodes(std::initializer_list<int> codes) {
  for (int c : codes) state.keys.Push(c);
}

void InjectKeyCodes(const std::vector<int>& codes) {
  for (int c : codes) state.keys.Push(c);
}

void InjectMouse(int x, int y, int buttons) {
  state.mouseX = x;
  state.mouseY = y;
  state.mouseButtons = buttons;
}

// Codes outside 0..255 are dropped rather than indexing held.
void SetHeldKey(int virtualKey, bool held) {
  if (virtualKey >= 0 && virtualKey < 256) state.held[virtualKey] = held;
}

// Besides the key ring, held keys and mouse position, this also resets the button, modifier,
// awaiting-text and per-place held state.
void ClearInput() {
  state.keys.Clear();
  state.held.fill(false);
  state.mouseX = state.mouseY = state.mouseButtons = 0;
  state.sdlButtons = 0;
  state.modifiers = 0;
  state.keyAwaitingText = false;
  state.heldByPlace.fill(0);
}

void PumpEvents() { kit::PumpAllEvents(); }

void SetPauseHook(PauseHook hook) { state.pauseHook = hook; }

int DrawPageIndex() { return state.drawPage; }
int ShownPageIndex() { return state.shownPage; }

// A page index outside 0..kPageCount-1, or a pixel off the page, reads as 0 rather than indexing
// past the arrays.
Color PageValue(int page, int x, int y) {
  if (page < 0 || page >= kit::kPageCount) return 0;
  const Page& p = state.pages[page];
  if (x < 0 || y < 0 || x >= p.width || y >= p.height) return 0;
  return p.At(x, y);
}

// An invalid page index yields a 0x0 image with no bytes.
RgbImage ReadPage(int page) {
  RgbImage img;
  if (page < 0 || page >= kit::kPageCount) return img;
  const Page& p = state.pages[page];
  img.width = p.width;
  img.height = p.height;
  img.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
  // Pixel i fills bytes 3i..3i+2 (pixel 5 fills rgb[15..17]), converted under the current palette
  // mode, so the result follows that mode at the time of the call.
  for (size_t i = 0; i < p.pixels.size(); ++i) {
    const Rgb c = ColorToRgb(p.pixels[i], state.paletteMode);
    img.rgb[i * 3] = c.r;
    img.rgb[i * 3 + 1] = c.g;
    img.rgb[i * 3 + 2] = c.b;
  }
  return img;
}

bool SavePagePng(int page, const std::string& path) { return SaveImagePng(ReadPage(page), path); }

void CaptureGLFrames(bool on) { state.captureGL = on; }
// The reference points into the kit state, so the next captured frame overwrites what it shows.
const RgbImage& LastGLFrame() { return state.lastGLFrame; }

}  // namespace testhooks
