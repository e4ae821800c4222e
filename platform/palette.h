// The default 256-entry palette and the colour lookups of both colour modes.
#pragma once

#include <array>
#include <cstdint>

#include "platform/graph.h"

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// The named entries of the default palette (each an exact colour; see DefaultPalette).
inline constexpr Color kPaletteBlack = 0;       // (0, 0, 0)
inline constexpr Color kPaletteBlue = 1;        // (0, 0, 255)
inline constexpr Color kPaletteGreen = 2;       // (0, 128, 0)
inline constexpr Color kPaletteCyan = 3;        // (0, 255, 255)
inline constexpr Color kPaletteRed = 4;         // (255, 0, 0)
inline constexpr Color kPaletteMagenta = 5;     // (255, 0, 255)
inline constexpr Color kPaletteBrown = 6;       // (165, 42, 42)
inline constexpr Color kPaletteGrey = 7;        // (168, 168, 168)
inline constexpr Color kPaletteLightBlue = 8;   // (173, 216, 230)
inline constexpr Color kPaletteLightGreen = 9;  // (144, 238, 144)
inline constexpr Color kPaletteLightCyan = 10;  // (224, 255, 255)
inline constexpr Color kPaletteLightRed = 11;   // (255, 128, 128)
inline constexpr Color kPaletteYellow = 12;     // (255, 255, 0)
inline constexpr Color kPaletteLimeGreen = 13;  // (0, 255, 0)
inline constexpr Color kPaletteWhite = 14;      // (255, 255, 255)
inline constexpr Color kPaletteEntry15 =
    15;  // (252, 252, 252), the white some programs name by number

// 0..15 the named colours above; 16..231 a 6x6x6 cube of levels 0, 51, ..., 255 (16 + 36 r + 6 g +
// b); 232..255 a grey ramp 8, 18, ..., 238.
const std::array<Rgb, 256>& DefaultPalette();

// Nearest palette entry by squared RGB distance, lowest index on ties (cached after the first query
// of each triple).
uint8_t NearestPaletteEntry(int r, int g, int b);
// The same answer by a plain scan of all 256 entries (the reference the cache is checked against).
uint8_t NearestPaletteEntryScan(int r, int g, int b);

// The RGB a colour value stands for in the given mode: palette index or 0x00BBGGRR.
Rgb ColorToRgb(Color c, bool paletteMode);
