// Hooks that let tests drive a program headless (SDL_VIDEODRIVER=offscreen): scripted input, pauses
// that need not sleep, pages read back, and a loud failure instead of a wait that would hang.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/graph.h"

namespace testhooks {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // row-major, 3 bytes a pixel, top row first

  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
  bool Is(int x, int y, int r, int g, int b) const {
    const uint8_t* p = At(x, y);
    return p[0] == r && p[1] == g && p[2] == b;
  }
};

// Puts the kit into test mode: pauses return at once, presenting is skipped, and a wait for a key
// with an empty key ring aborts with a message instead of hanging. Also empties every input queue.
void EnterTestMode();

// --- Input ---
void InjectKeyCodes(std::initializer_list<int> codes);  // appended to the key ring as they stand
void InjectKeyCodes(const std::vector<int>& codes);
void InjectMouse(int x, int y, int buttons);  // as if a mouse event had just arrived
void SetHeldKey(int virtualKey, bool held);
void ClearInput();  // key ring, held keys and mouse state
// Processes pending window-system events now (tests that push real SDL events use this).
void PumpEvents();
// In test mode PauseMs returns at once; a hook set here is called with its milliseconds first, so
// a test can change the input while a program pauses. EnterTestMode clears it.
using PauseHook = void (*)(int milliseconds);
void SetPauseHook(PauseHook hook);

// --- Pages ---
int DrawPageIndex();
int ShownPageIndex();
Color PageValue(int page, int x, int y);  // the raw colour value at a pixel
RgbImage ReadPage(int page);              // a page as the window would show it
bool SavePagePng(int page, const std::string& path);
bool SaveImagePng(const RgbImage& image, const std::string& path);

// --- OpenGL ---
// While on, SetRefreshMode(2) reads the finished frame back before presenting it.
void CaptureGLFrames(bool on);
const RgbImage& LastGLFrame();

}  // namespace testhooks
