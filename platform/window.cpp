// The kit state, the window, the pages with the drawing operations on them, and the software
// presentation of the shown page through the window surface.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/fp_env.h"
#include "platform/kit_state.h"
#include "platform/page_xrgb.h"
#include "platform/palette.h"
#include "platform/wayland_page.h"

namespace kit {

KitState state;

uint64_t NowUs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

uint64_t NowMs() { return NowUs() / 1000; }

bool PacingOn() {
  if (state.testMode) return false;
  const char* value = std::getenv("FRAME_PACING");
  return value == nullptr || std::strcmp(value, "off") != 0;
}

void PaceFrame() {
  if (!PacingOn()) return;
  const uint64_t due = NextPresentTime(state.frames, NowUs());
  for (uint64_t now = NowUs(); now < due; now = NowUs()) {
    PumpAllEvents();
    // Short slices, so input keeps arriving while the frame waits for its turn.
    std::this_thread::sleep_for(std::chrono::microseconds(std::min<uint64_t>(due - now, 2000)));
  }
}

void ExitNoOpenGL() {
  EndWithLine(std::string("This program needs OpenGL, and the display offers none: ") +
              SDL_GetError());
}

void DestroyGLContext() {
  if (!state.glContext) return;
  FloatTrapsMasked masked;
  SDL_GL_MakeCurrent(state.window, nullptr);
  SDL_GL_DeleteContext(state.glContext);
  state.glContext = nullptr;
}

void DestroyWindow() {
  DestroyGLContext();
  if (!state.window) return;
  FloatTrapsMasked masked;
  SDL_DestroyWindow(state.window);
  StopWaylandPages();
  state.window = nullptr;
  state.glWindow = false;
  state.glUnderlay.clear();
}

void CreateWindow(bool opengl) {
  EnsureVideo();
  DestroyWindow();
  FloatTrapsMasked masked;
  uint32_t flags = SDL_WINDOW_SHOWN;
  if (opengl) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    flags |= SDL_WINDOW_OPENGL;
  }
  AwaitFirstFrame();
  state.window = SDL_CreateWindow(state.caption.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, state.width, state.height, flags);
  if (!state.window) {
    if (opengl) ExitNoOpenGL();
    EndWithLine(std::string("The window cannot be created: ") + SDL_GetError());
  }
  NoteWindowConnection(state.window);
  if (!opengl) StartWaylandPages(state.window);
  ++state.windowsCreated;
  state.glWindow = opengl;
}

void EnsureWindow() {
  if (state.open && !state.window) CreateWindow(false);
}

// Converts the shown page into the window surface's pixel format and shows it.
void PresentNow() {
  if (state.testMode) return;
  EnsureWindow();
  if (!state.window || state.glWindow) return;
  FloatTrapsMasked masked;
  if (WaylandPagesOn()) {
    // A page that cannot go yet stays due, for the next present.
    if (PresentWaylandPage(state.pages[state.shownPage], state.paletteMode)) {
      FirstFrameShown();
      state.shownDirty = false;
    }
    return;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(state.window);
  // Never a blank run: a window that cannot be drawn into ends the program with the reason.
  if (!surface) {
    const std::string why = SDL_GetError();
    EndWithLine("This program cannot draw into its window: the display gives it no surface" +
                (why.empty() ? std::string(".") : " (" + why + ")."));
  }
  const Page& page = state.pages[state.shownPage];
  const int w = std::min(page.width, surface->w);
  const int h = std::min(page.height, surface->h);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const SDL_PixelFormat* f = surface->format;
  if (f->BytesPerPixel == 4) {
    PageToPixels(page, state.paletteMode, PixelLayout{f->Rshift, f->Gshift, f->Bshift, f->Amask},
                 static_cast<uint32_t*>(surface->pixels), surface->w, surface->h,
                 static_cast<size_t>(surface->pitch) / 4);
  } else {
    // Uncommon desktop depths: slower, but correct.
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const Rgb c = ColorToRgb(page.At(x, y), state.paletteMode);
        const uint32_t v = SDL_MapRGB(f, c.r, c.g, c.b);
        uint8_t* p = static_cast<uint8_t*>(surface->pixels) +
                     static_cast<size_t>(y) * surface->pitch +
                     static_cast<size_t>(x) * f->BytesPerPixel;
        SDL_memcpy(p, &v, f->BytesPerPixel);  // little-endian hosts
      }
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(state.window);
  FirstFrameShown();
  state.shownDirty = false;
}

void PresentIfDue() {
  if (state.testMode || !state.window || state.glWindow || !state.shownDirty) return;
  if (!TakeDuePresent(state.frames, NowUs())) return;
  PresentNow();
}

}  // namespace kit

using kit::state;

// --- Window and pages ---

void OpenGraphWindow(int driver, int mode, const char* caption) {
  state.paletteMode = (driver != 9);
  switch (mode) {
    case 6:
      state.width = 800;
      state.height = 600;
      break;
    case 7:
      state.width = 1024;
      state.height = 768;
      break;
    default:
      state.width = 640;
      state.height = 480;
      break;  // mode 4, and any mode not known
  }
  state.caption = caption ? caption : "";
  state.drawColor = ColorFromRGB(255, 255, 255);
  state.backColor = ColorFromRGB(0, 0, 0);
  state.fillColor = state.drawColor;
  state.thickness = 1;
  state.penX = state.penY = 0;
  state.fontSlot = 0;
  state.fontSize = 16;
  state.alignH = state.alignV = 0;
  for (Page& page : state.pages) page.Resize(state.width, state.height, state.backColor);
  state.drawPage = state.shownPage = 0;
  state.shownDirty = true;
  state.frames = {};
  // The key ring, mouse and held keys are left as they are: a program opens its window once before
  // any input arrives, and tests may script input before their program's set-up runs.
  kit::EnsureVideo();
  kit::DestroyWindow();
  state.open = true;  // the window itself appears when first needed (kit::EnsureWindow)
}

void CloseGraphWindow() {
  kit::DestroyWindow();
  state.open = false;
}

int WindowMaxX() { return state.width - 1; }
int WindowMaxY() { return state.height - 1; }

void SelectDrawPage(int page) {
  if (page >= 0 && page < kit::kPageCount) state.drawPage = page;
}

// Showing another page is a page flip: paced to 60 frames a second, and always presented.
void ShowPage(int page) {
  if (page < 0 || page >= kit::kPageCount) return;
  const bool flip = page != state.shownPage;
  if (flip) kit::PaceFrame();
  state.shownPage = page;
  state.shownDirty = true;
  if (flip) kit::PresentNow();
  kit::PumpIfDue();
}

void ClearWindow() {
  RasterClear(kit::DrawPage(), state.backColor);
  kit::TouchDrawPage();
}

// --- Colours and pen ---

void SetDrawColor(Color c) { state.drawColor = c; }
void SetBackColor(Color c) { state.backColor = c; }
// Only the solid pattern is used by the programs; every pattern fills solid with the colour.
void SetFillBrush(int /*pattern*/, Color c) { state.fillColor = c; }
// Only solid pens of thickness 1 and 3 exist: anything thicker draws 3 wide, anything thinner 1.
void SetPenStyle(int /*style*/, int /*pattern*/, int thickness) {
  state.thickness = thickness >= 3 ? 3 : 1;
}

Color ColorFromRGB(int r, int g, int b) {
  r = std::clamp(r, 0, 255);
  g = std::clamp(g, 0, 255);
  b = std::clamp(b, 0, 255);
  if (state.paletteMode) return NearestPaletteEntry(r, g, b);
  return static_cast<Color>(r) | static_cast<Color>(g) << 8 | static_cast<Color>(b) << 16;
}

// --- Drawing into the drawing page ---
void PlotPixel(int x, int y, Color c) {
  RasterPixel(kit::DrawPage(), x, y, c);
  kit::TouchDrawPage();
}

void DrawSegment(int x1, int y1, int x2, int y2) {
  RasterSegment(kit::DrawPage(), x1, y1, x2, y2, state.drawColor, state.thickness);
  state.penX = x2;
  state.penY = y2;
  kit::TouchDrawPage();
}

void SetPenPosition(int x, int y) {
  state.penX = x;
  state.penY = y;
}

void DrawSegmentTo(int x, int y) { DrawSegment(state.penX, state.penY, x, y); }

void DrawCircle(int x, int y, int radius) {
  RasterCircle(kit::DrawPage(), x, y, radius, state.drawColor);
  kit::TouchDrawPage();
}

void DrawFilledEllipse(int x, int y, int rx, int ry) {
  RasterFilledEllipse(kit::DrawPage(), x, y, rx, ry, state.fillColor, state.drawColor);
  kit::TouchDrawPage();
}

void DrawBoxOutline(int x1, int y1, int x2, int y2) {
  RasterBoxOutline(kit::DrawPage(), x1, y1, x2, y2, state.drawColor, state.thickness);
  kit::TouchDrawPage();
}

void FillBox(int x1, int y1, int x2, int y2) {
  RasterFillBox(kit::DrawPage(), x1, y1, x2, y2, state.fillColor);
  kit::TouchDrawPage();
}

// --- Time ---
// Sleeps in slices so that events keep flowing and the shown page keeps reaching the screen.
void PauseMs(int milliseconds) {
  if (state.testMode) {
    if (state.pauseHook) state.pauseHook(milliseconds);
    return;
  }
  const uint64_t deadline = kit::NowUs() + 1000 * static_cast<uint64_t>(std::max(milliseconds, 0));
  for (;;) {
    kit::PumpAllEvents();
    kit::PresentIfDue();
    const uint64_t now = kit::NowUs();
    if (now >= deadline) break;
    // Wake for the end of the pause, or for the shown page's next present if that comes first.
    uint64_t wake = std::min(deadline, now + kit::kFrameIntervalUs);
    if (state.shownDirty)
      wake = std::min(wake, std::max(now, kit::NextDuePresent(state.frames, now)));
    std::this_thread::sleep_for(std::chrono::microseconds(std::max<uint64_t>(wake - now, 100)));
  }
}
