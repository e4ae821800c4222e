// Pages converted to XRGB pixels for shared-memory buffers.
#include "platform/page_xrgb.h"

#include <algorithm>
#include <array>
#include <bit>

#include "platform/palette.h"

// wl_shm's formats are little-endian: a native 0x00RRGGBB word is XRGB8888 only on such a host.
static_assert(std::endian::native == std::endian::little);

void PageToPixels(const Page& page, bool paletteMode, const PixelLayout& layout, uint32_t* out,
                  int width, int height, size_t stride) {
  const int rs = layout.redShift, gs = layout.greenShift, bs = layout.blueShift;
  const uint32_t set = layout.alwaysSet;
  // The page is cut to the picture: a negative page or picture size counts as 0. A 800x600 page
  // into a 640x480 picture fills it all with page pixels, while the same page into a 1024x768
  // picture covers only its top-left 800x600.
  const int w = std::clamp(page.width, 0, std::max(width, 0));
  const int h = std::clamp(page.height, 0, std::max(height, 0));
  // In palette mode each of the 256 entries is packed into this layout once, so each pixel costs
  // one lookup.
  std::array<uint32_t, 256> lut{};
  if (paletteMode) {
    const auto& palette = DefaultPalette();
    for (size_t i = 0; i < lut.size(); ++i) {
      lut[i] = uint32_t{palette[i].r} << rs | uint32_t{palette[i].g} << gs |
               uint32_t{palette[i].b} << bs | set;
    }
  }
  for (int y = 0; y < height; ++y) {
    uint32_t* row = out + static_cast<size_t>(y) * stride;
    int x = 0;
    if (y < h) {
      const Color* src = &page.pixels[static_cast<size_t>(y) * page.width];
      if (paletteMode) {
        for (; x < w; ++x) row[x] = lut[src[x] & 0xFF];
      } else {
        for (; x < w; ++x) {
          // 0x00336699 gives red 0x99, green 0x66 and blue 0x33, which packs to 0x00996633 in the
          // default layout.
          const uint32_t v = src[x];  // 0x00BBGGRR
          row[x] = (v & 0xFF) << rs | (v >> 8 & 0xFF) << gs | (v >> 16 & 0xFF) << bs | set;
        }
      }
    }
    // x is where the page stopped on this row (0 on rows below the page), so the rest gets only
    // the always-set bits, which is black.
    std::fill(row + x, row + width, set);
  }
}
