// A page as 32-bit XRGB pixels (0x00RRGGBB), the format every Wayland compositor takes in shared
// memory (wl_shm's XRGB8888): pure code, so the conversion is checked without a display.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/raster.h"

// Writes the page into a width x height picture whose rows start stride pixels apart: the part of
// the page that fits, from its top-left corner, and black wherever the page does not reach. In
// palette mode each colour is a palette index (its low byte), otherwise 0x00BBGGRR.
void PageToXrgb(const Page& page, bool paletteMode, uint32_t* out, int width, int height,
                size_t stride);
