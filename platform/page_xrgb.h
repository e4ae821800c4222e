// A page as 32-bit XRGB pixels (0x00RRGGBB), the format every Wayland compositor takes in shared
// memory (wl_shm's XRGB8888): pure code, so the conversion is checked without a display.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/raster.h"

// Where a 32-bit pixel format keeps its red, green and blue bytes, and the bits always set in it.
struct PixelLayout {
  int redShift = 16;
  int greenShift = 8;
  int blueShift = 0;
  uint32_t alwaysSet = 0;
};

// Writes the page into a width x height picture of 32-bit pixels in this layout whose rows start
// stride pixels apart: the part of the page that fits, from its top-left corner, and black wherever
// the page does not reach. In palette mode each colour is a palette index (its low byte), otherwise
// 0x00BBGGRR.
void PageToPixels(const Page& page, bool paletteMode, const PixelLayout& layout, uint32_t* out,
                  int width, int height, size_t stride);
// The same in XRGB8888.
inline void PageToXrgb(const Page& page, bool paletteMode, uint32_t* out, int width, int height,
                       size_t stride) {
  PageToPixels(page, paletteMode, PixelLayout{}, out, width, height, stride);
}
