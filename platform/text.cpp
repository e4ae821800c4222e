// Text: the two font slots through SDL_ttf, drawn without anti-aliasing into the drawing page, and
// the line editor that reads a line typed into the window.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/fp_env.h"
#include "platform/kit_state.h"

#ifndef PLATFORM_FONT_DIR
#define PLATFORM_FONT_DIR "/usr/share/fonts/truetype/liberation"
#endif

namespace kit {
namespace {

struct FontEntry {
  int face = -1;  // 0 monospace, 1 sans
  int pixelSize = 0;
  TTF_Font* font = nullptr;
};

constexpr const char* kFaceFiles[2] = {"LiberationMono-Regular.ttf", "LiberationSans-Regular.ttf"};

// Every (face, size) opened so far; programs use a handful, so a small table with round-robin
// replacement keeps them all open.
std::array<FontEntry, 16> fonts;
int nextFontSlot = 0;
std::array<bool, 2> faceMissingReported{};

// The current font, opened on first use; nullptr when its file cannot be opened.
TTF_Font* CurrentFont() {
  const int face = state.fontSlot == 3 ? 1 : 0;  // slots other than 3 fall back to the monospace
  const int pixelSize = state.fontSize < 6 ? std::max(state.fontSize, 1) * 8 : state.fontSize;
  for (const FontEntry& e : fonts) {
    if (e.font && e.face == face && e.pixelSize == pixelSize) return e.font;
  }
  FloatTrapsMasked masked;
  if (!TTF_WasInit() && TTF_Init() != 0) {
    if (!faceMissingReported[face]) {
      std::fprintf(stderr, "Text cannot be drawn: %s\n", TTF_GetError());
      faceMissingReported[face] = true;
    }
    return nullptr;
  }
  const std::string path = std::string(PLATFORM_FONT_DIR) + "/" + kFaceFiles[face];
  TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
  if (!font) {
    if (!faceMissingReported[face]) {
      std::fprintf(stderr, "The font %s cannot be opened; no text is drawn in it.\n", path.c_str());
      faceMissingReported[face] = true;
    }
    return nullptr;
  }
  FontEntry& slot = fonts[nextFontSlot];
  nextFontSlot = (nextFontSlot + 1) % static_cast<int>(fonts.size());
  if (slot.font) TTF_CloseFont(slot.font);
  slot = {face, pixelSize, font};
  return font;
}

int WidthIn(TTF_Font* font, const std::string& text) {
  if (!font || text.empty()) return 0;
  FloatTrapsMasked masked;
  int w = 0, h = 0;
  if (TTF_SizeText(font, text.c_str(), &w, &h) != 0) return 0;
  return w;
}

// Copies the glyph pixels of text (top-left corner at x, y) into the drawing page in colour c.
// The corner is 64-bit: an anchor near the ends of the int range moved by the text's size stays
// exact, and the clipping below never overflows.
void Render(TTF_Font* font, int64_t x, int64_t y, const std::string& text, Color c) {
  if (!font || text.empty()) return;
  SDL_Surface* glyphs;
  {
    FloatTrapsMasked masked;
    glyphs = TTF_RenderText_Solid(font, text.c_str(), SDL_Color{255, 255, 255, 255});
  }
  if (!glyphs) return;
  Page& page = DrawPage();
  // Solid rendering gives 8-bit pixels: 0 is the background, anything else a glyph pixel.
  const int64_t x0 = std::max<int64_t>(0, -x), x1 = std::min<int64_t>(glyphs->w, page.width - x);
  const int64_t y0 = std::max<int64_t>(0, -y), y1 = std::min<int64_t>(glyphs->h, page.height - y);
  for (int64_t gy = y0; gy < y1; ++gy) {
    const uint8_t* row =
        static_cast<const uint8_t*>(glyphs->pixels) + static_cast<size_t>(gy) * glyphs->pitch;
    Color* dst = &page.pixels[static_cast<size_t>(y + gy) * page.width];  // the page row
    for (int64_t gx = x0; gx < x1; ++gx) {
      if (row[gx] != 0) dst[x + gx] = c;
    }
  }
  {
    FloatTrapsMasked masked;
    SDL_FreeSurface(glyphs);
  }
  TouchDrawPage();
}

// The top row of a line of text whose anchor row is y under the current vertical alignment.
int64_t TopForAlignment(TTF_Font* font, int64_t y) {
  if (!font || state.alignV == 0) return y;
  FloatTrapsMasked masked;
  return y - (state.alignV == 1 ? TTF_FontHeight(font) : TTF_FontAscent(font));
}

}  // namespace

int TextWidth(const std::string& text) { return WidthIn(CurrentFont(), text); }

int DrawTextTopLeft(int64_t x, int64_t y, const std::string& text, Color c) {
  TTF_Font* font = CurrentFont();
  Render(font, x, y, text, c);
  return WidthIn(font, text);
}

}  // namespace kit

using kit::state;

void SelectTextFont(int slot, int /*direction*/, int size) {
  state.fontSlot = slot;
  state.fontSize = size;
}

void SetTextAlignment(int horizontal, int vertical) {
  state.alignH = horizontal;
  state.alignV = vertical;
}

// The text box is width x font height. Right and bottom alignment put the box just before the
// anchor (its last column x - 1, its last row y - 1); baseline alignment puts the baseline row
// at y, so glyphs standing on it end at row y - 1.
void DrawTextAt(int x, int y, const std::string& text) {
  TTF_Font* font = kit::CurrentFont();
  const int w = kit::WidthIn(font, text);
  int64_t left = x;
  if (state.alignH == 1) left = int64_t{x} - w / 2;
  if (state.alignH == 2) left = int64_t{x} - w;
  kit::Render(font, left, kit::TopForAlignment(font, y), text, state.drawColor);
  // The pen follows the text, so an echo typed after a prompt continues it.
  state.penX = static_cast<int>(left + w);
  state.penY = y;
}

// Only Enter ends the line. Esc is an ordinary key here: like every other key that is neither
// printable, Backspace nor Enter, it is read and ignored; an extended key's two codes are read and
// ignored. At maxLength characters further characters are refused (Backspace still edits), so a
// key typed after a full line can never reach the program as a key of its own.
void ReadLineInWindow(std::string& text, int maxLength) {
  text.clear();
  // The echo starts at the pen and runs left to right, whatever the alignment, on the current
  // line: the top of the echo sits where a prompt drawn with the same vertical alignment sits.
  const int64_t top = kit::TopForAlignment(kit::CurrentFont(), state.penY);
  for (;;) {
    const int code = NextKey();
    if (code == 13) break;
    if (code == 0) {
      NextKey();
      continue;
    }
    if (code == 8) {
      if (text.empty()) continue;
      const std::string last(1, text.back());
      text.pop_back();
      state.penX = static_cast<int>(int64_t{state.penX} - kit::TextWidth(last));
      // Drawing the character again in the background colour removes exactly its echo.
      kit::DrawTextTopLeft(state.penX, top, last, state.backColor);
      continue;
    }
    if (code < 32 || static_cast<int>(text.size()) >= maxLength) continue;
    const std::string ch(1, static_cast<char>(code));
    text += ch;
    state.penX = static_cast<int>(int64_t{state.penX} +
                                  kit::DrawTextTopLeft(state.penX, top, ch, state.drawColor));
  }
  kit::PresentIfDue();
}
