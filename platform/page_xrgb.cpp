// Pages converted to XRGB pixels for shared-memory buffers.
#include "platform/page_xrgb.h"

#include <algorithm>
#include <array>
#include <bit>

#include "platform/palette.h"

// wl_shm's formats are little-endian: a native 0x00RRGGBB word is XRGB8888 only on such a host.
static_assert(std::endian::native == std::endian::little);

namespace {

uint32_t Xrgb(uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; }

}  // namespace

void PageToXrgb(const Page& page, bool paletteMode, uint32_t* out, int width, int height,
                size_t stride) {
  const int w = std::clamp(page.width, 0, std::max(width, 0));
  const int h = std::clamp(page.height, 0, std::max(height, 0));
  std::array<uint32_t, 256> lut{};
  if (paletteMode) {
    const auto& palette = DefaultPalette();
    for (size_t i = 0; i < lut.size(); ++i) lut[i] = Xrgb(palette[i].r, palette[i].g, palette[i].b);
  }
  for (int y = 0; y < height; ++y) {
    uint32_t* row = out + static_cast<size_t>(y) * stride;
    int x = 0;
    if (y < h) {
      const Color* src = &page.pixels[static_cast<size_t>(y) * page.width];
      if (paletteMode) {
        for (; x < w; ++x) row[x] = lut[src[x] & 0xFF];
      } else {
        // 0x00BBGGRR to 0x00RRGGBB: green stays, red and blue trade places.
        for (; x < w; ++x) {
          const uint32_t v = src[x];
          row[x] = (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
        }
      }
    }
    std::fill(row + x, row + width, 0u);
  }
}
