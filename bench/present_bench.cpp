// Presenting a page through the window surface, and a kit-level frame of single pixels each with
// its own colour lookup (the heaviest per-pixel use a program makes of the kit).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/graph.h"
#include "platform/kit_state.h"

namespace {

void OpenForBench(int driver) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);  // runs headless unless a display is asked for
  OpenGraphWindow(driver, 6, "BENCH");
  kit::state.testMode = false;
  for (int y = 0; y <= WindowMaxY(); ++y) {
    for (int x = 0; x <= WindowMaxX(); ++x)
      PlotPixel(x, y, ColorFromRGB(x & 255, y & 255, (x ^ y) & 255));
  }
}

void BM_PresentPalettePage800x600(benchmark::State& st) {
  OpenForBench(3);
  for (auto _ : st) kit::PresentNow();
  CloseGraphWindow();
}
BENCHMARK(BM_PresentPalettePage800x600)->Unit(benchmark::kMicrosecond);

void BM_PresentDirectPage800x600(benchmark::State& st) {
  OpenForBench(9);
  for (auto _ : st) kit::PresentNow();
  CloseGraphWindow();
}
BENCHMARK(BM_PresentDirectPage800x600)->Unit(benchmark::kMicrosecond);

// 400 x 400 = 160,000 PlotPixel calls, each with its own ColorFromRGB, in palette mode. The colours
// come from a smooth field that moves from frame to frame, as in the colour field programs (tens of
// thousands of distinct colours a frame); the frames cycle through 16 phases, all seen once before
// timing, as a running program sees its colours again and again.
void BM_PlotPixelFrame160k(benchmark::State& st) {
  OpenForBench(3);
  auto frame = [](int phase) {
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 400; ++x) {
        const int r = (x * 5 / 8 + phase * 3) & 255;
        const int g = (y * 5 / 8 + phase) & 255;
        const int b = ((x + y) * 5 / 16 + phase * 7) & 255;
        PlotPixel(200 + x, 100 + y, ColorFromRGB(r, g, b));
      }
    }
  };
  for (int phase = 0; phase < 16; ++phase) frame(phase);
  int phase = 0;
  for (auto _ : st) frame(phase++ & 15);
  CloseGraphWindow();
}
BENCHMARK(BM_PlotPixelFrame160k)->Unit(benchmark::kMicrosecond);

}  // namespace
