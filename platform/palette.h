// The default 256-entry palette and the colour lookups of both colour modes.
#pragma once

#include <array>
#include <cstdint>

#include "platform/graph.h"

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Entry 15 is (252, 252, 252); every colour the programs name is an exact entry; a grey ramp follows.
const std::array<Rgb, 256>& DefaultPalette();

// Nearest palette entry by squared RGB distance, lowest index on ties (cached after the first query
// of each triple).
uint8_t NearestPaletteEntry(int r, int g, int b);
// The same answer by a plain scan of all 256 entries (the reference the cache is checked against).
uint8_t NearestPaletteEntryScan(int r, int g, int b);

// The RGB a colour value stands for in the given mode: palette index or 0x00BBGGRR.
Rgb ColorToRgb(Color c, bool paletteMode);
