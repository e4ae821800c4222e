// The default palette and the colour lookups.
//
// Entries 0..15 hold the named colours, so the colours the programs name are exact entries and the
// lowest-index rule on ties favours them; 16..231 are a 6x6x6 colour cube and 232..255 a grey ramp.
#include "platform/palette.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>

namespace {

std::array<Rgb, 256> BuildPalette() {
  std::array<Rgb, 256> p{};
  const Rgb named[16] = {
      {0, 0, 0},       {0, 0, 255},     {0, 128, 0},     {0, 255, 255},
      {255, 0, 0},     {255, 0, 255},   {165, 42, 42},   {168, 168, 168},
      {173, 216, 230}, {144, 238, 144}, {224, 255, 255}, {255, 128, 128},
      {255, 255, 0},   {0, 255, 0},     {255, 255, 255}, {252, 252, 252},
  };
  for (int i = 0; i < 16; ++i) p[i] = named[i];
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        p[16 + 36 * r + 6 * g + b] = {static_cast<uint8_t>(51 * r), static_cast<uint8_t>(51 * g),
                                      static_cast<uint8_t>(51 * b)};
  for (int i = 0; i < 24; ++i) {
    const auto v = static_cast<uint8_t>(8 + 10 * i);
    p[232 + i] = {v, v, v};
  }
  return p;
}

int Clamp255(int v) { return std::clamp(v, 0, 255); }

// The cache slot of a triple: the bits of red, green and blue interleaved (r7 g7 b7 r6 g6 b6 ...),
// so colours close to each other share a memory page. A frame of a smooth colour field then touches
// a few hundred pages of the table instead of one per pixel, which keeps its lookups out of the
// translation misses that a plain r << 16 | g << 8 | b layout costs.
constexpr std::array<uint32_t, 256> kSpread = [] {
  std::array<uint32_t, 256> t{};
  for (uint32_t v = 0; v < 256; ++v)
    for (int bit = 0; bit < 8; ++bit) t[v] |= ((v >> bit) & 1u) << (3 * bit);
  return t;
}();

inline uint32_t CacheSlot(int r, int g, int b) {
  return kSpread[r] << 2 | kSpread[g] << 1 | kSpread[b];
}

// One 16-bit slot per RGB triple holding entry + 1, 0 meaning "not yet known". The 32 MB are mapped
// zero-filled and stay untouched (costing no memory) except where colours are actually asked. Slots
// are laid out by CacheSlot, so nearby colours share pages; where the system grants huge pages the
// table takes them too, which leaves even scattered colours few translation misses.
// Slots are read and written through relaxed atomics: a race can only store the same answer twice.
uint16_t* CacheTable() {
  static uint16_t* const table = [] {
    const size_t bytes = (size_t{1} << 24) * sizeof(uint16_t);
    void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return static_cast<uint16_t*>(nullptr);
    madvise(m, bytes, MADV_HUGEPAGE);  // a hint only: without huge pages the table works the same
    return static_cast<uint16_t*>(m);
  }();
  return table;
}

}  // namespace

const std::array<Rgb, 256>& DefaultPalette() {
  static const std::array<Rgb, 256> palette = BuildPalette();
  return palette;
}

uint8_t NearestPaletteEntryScan(int r, int g, int b) {
  r = Clamp255(r);
  g = Clamp255(g);
  b = Clamp255(b);
  const auto& p = DefaultPalette();
  int best = 0;
  int bestDist = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    const int dr = r - p[i].r, dg = g - p[i].g, db = b - p[i].b;
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDist) {  // strict: the lowest index keeps a tie
      bestDist = d;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

uint8_t NearestPaletteEntry(int r, int g, int b) {
  r = Clamp255(r);
  g = Clamp255(g);
  b = Clamp255(b);
  uint16_t* table = CacheTable();
  if (table == nullptr) return NearestPaletteEntryScan(r, g, b);  // no memory for the cache: scan
  std::atomic_ref<uint16_t> slot(table[CacheSlot(r, g, b)]);
  const uint16_t known = slot.load(std::memory_order_relaxed);
  if (known != 0) return static_cast<uint8_t>(known - 1);
  const uint8_t entry = NearestPaletteEntryScan(r, g, b);
  slot.store(static_cast<uint16_t>(entry + 1), std::memory_order_relaxed);
  return entry;
}

Rgb ColorToRgb(Color c, bool paletteMode) {
  if (paletteMode) return DefaultPalette()[c & 255];
  return {static_cast<uint8_t>(c & 255), static_cast<uint8_t>((c >> 8) & 255),
          static_cast<uint8_t>((c >> 16) & 255)};
}
