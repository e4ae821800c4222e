// Raster primitives and the page clear on an 800x600 page, the cached palette lookup against the
// plain scan, and a frame of 160,000 pixels each coloured through its own palette lookup.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>

#include "platform/palette.h"
#include "platform/raster.h"

namespace raster_bench {

constexpr int kW = 800, kH = 600;

Page& BenchPage() {
  static Page page = [] {
    Page p;
    p.Resize(kW, kH, 0);
    return p;
  }();
  return page;
}

struct Seg {
  int x1, y1, x2, y2;
};

// Segments of every direction and length up to the page size, some reaching past the edges.
const std::array<Seg, 1024>& Segments() {
  static const std::array<Seg, 1024> segs = [] {
    std::array<Seg, 1024> s{};
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> x(-100, kW + 100), y(-100, kH + 100);
    for (auto& g : s) g = {x(gen), y(gen), x(gen), y(gen)};
    return s;
  }();
  return segs;
}

void BM_RasterSegment(benchmark::State& state) {
  const int thickness = static_cast<int>(state.range(0));
  Page& p = BenchPage();
  size_t i = 0;
  for (auto _ : state) {
    const Seg& s = Segments()[i++ & 1023];
    RasterSegment(p, s.x1, s.y1, s.x2, s.y2, 14, thickness);
  }
  benchmark::DoNotOptimize(p.pixels.data());
}
BENCHMARK(BM_RasterSegment)->Arg(1)->Arg(3);

// Short segments of up to 6 pixels each way from points all over the page, as a wire mesh draws.
void BM_RasterSegmentShort(benchmark::State& state) {
  Page& p = BenchPage();
  size_t i = 0;
  for (auto _ : state) {
    const Seg& s = Segments()[i++ & 1023];
    const int x = (s.x1 + 100) * 3 / 4, y = (s.y1 + 100) * 3 / 4;
    RasterSegment(p, x, y, x + s.x2 % 7 - 3, y + s.y2 % 7 - 3, 14, 1);
  }
  benchmark::DoNotOptimize(p.pixels.data());
}
BENCHMARK(BM_RasterSegmentShort);

// A segment from far outside the 16-bit range across the page: the walk starts at the page.
void BM_RasterSegmentFarEnds(benchmark::State& state) {
  Page& p = BenchPage();
  for (auto _ : state) RasterSegment(p, -2000000000, -1500000000, 2000000000, 1500000300, 14, 1);
  benchmark::DoNotOptimize(p.pixels.data());
}
BENCHMARK(BM_RasterSegmentFarEnds);

void BM_RasterCircle(benchmark::State& state) {
  const int r = static_cast<int>(state.range(0));
  Page& p = BenchPage();
  int n = 0;
  for (auto _ : state) {
    RasterCircle(p, 400 + (n & 63), 300 - (n & 31), r, 12);
    ++n;
  }
  benchmark::DoNotOptimize(p.pixels.data());
}
BENCHMARK(BM_RasterCircle)->Arg(5)->Arg(15)->Arg(50)->Arg(250);

void BM_RasterFilledEllipse(benchmark::State& state) {
  const int rx = static_cast<int>(state.range(0)), ry = static_cast<int>(state.range(1));
  Page& p = BenchPage();
  for (auto _ : state) RasterFilledEllipse(p, 400, 300, rx, ry, 9, 14);
  benchmark::DoNotOptimize(p.pixels.data());
}
BENCHMARK(BM_RasterFilledEllipse)->Args({5, 5})->Args({40, 25})->Args({300, 250});

void BM_RasterClear(benchmark::State& state) {
  Page& p = BenchPage();
  Color c = 0;
  for (auto _ : state) RasterClear(p, c++ & 1);
  benchmark::DoNotOptimize(p.pixels.data());
}
BENCHMARK(BM_RasterClear);

void BM_RasterFillBox(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  Page& p = BenchPage();
  for (auto _ : state) RasterFillBox(p, 10, 10, 10 + side - 1, 10 + side - 1, 7);
  benchmark::DoNotOptimize(p.pixels.data());
}
BENCHMARK(BM_RasterFillBox)->Arg(10)->Arg(100)->Arg(580);

// The same 65,536 varied colours for both lookups; the cache is filled before timing.
const std::array<uint32_t, 65536>& Colours() {
  static const std::array<uint32_t, 65536> colours = [] {
    std::array<uint32_t, 65536> c{};
    std::mt19937 gen(11);
    for (auto& v : c) v = gen() & 0xFFFFFF;
    for (uint32_t v : c) NearestPaletteEntry(v >> 16, (v >> 8) & 255, v & 255);
    return c;
  }();
  return colours;
}

template <uint8_t (*Lookup)(int, int, int)>
void BM_Palette(benchmark::State& state) {
  const auto& colours = Colours();
  size_t i = 0;
  for (auto _ : state) {
    const uint32_t v = colours[i++ & 65535];
    benchmark::DoNotOptimize(Lookup(static_cast<int>(v >> 16), static_cast<int>((v >> 8) & 255),
                                    static_cast<int>(v & 255)));
  }
}
BENCHMARK(BM_Palette<NearestPaletteEntry>)->Name("BM_NearestPaletteEntry_cached");
BENCHMARK(BM_Palette<NearestPaletteEntryScan>)->Name("BM_NearestPaletteEntryScan");

// One frame as the grey and ratio-coloured field programs draw it: a 400x400 block of pixels, each
// with its own colour from a smooth field that moves from frame to frame. The frames cycle through
// 16 phases, all seen once before timing, as a running program sees its colours again and again.
void BM_PaletteFrame(benchmark::State& state) {
  Page& p = BenchPage();
  auto frame = [&p](int phase) {
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 400; ++x) {
        const int r = (x * 5 / 8 + phase * 3) & 255;
        const int g = (y * 5 / 8 + phase) & 255;
        const int b = ((x + y) * 5 / 16 + phase * 7) & 255;
        RasterPixel(p, 200 + x, 100 + y, NearestPaletteEntry(r, g, b));
      }
  };
  for (int phase = 0; phase < 16; ++phase) frame(phase);
  int phase = 0;
  for (auto _ : state) frame(phase++ & 15);
  benchmark::DoNotOptimize(p.pixels.data());
  state.SetItemsProcessed(state.iterations() * 160000);
}
BENCHMARK(BM_PaletteFrame)->Unit(benchmark::kMillisecond);

}  // namespace raster_bench
