// The default palette's layout and the nearest-entry lookups, cached and plain.
#include "platform/palette.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(Palette, NamedColoursAreExactEntriesAndWinTheirTies) {
  struct Case {
    Color entry;
    Rgb rgb;
  };
  const Case cases[] = {
      {kPaletteBlack, {0, 0, 0}},           {kPaletteBlue, {0, 0, 255}},
      {kPaletteGreen, {0, 128, 0}},         {kPaletteCyan, {0, 255, 255}},
      {kPaletteRed, {255, 0, 0}},           {kPaletteMagenta, {255, 0, 255}},
      {kPaletteBrown, {165, 42, 42}},       {kPaletteGrey, {168, 168, 168}},
      {kPaletteLightBlue, {173, 216, 230}}, {kPaletteLightGreen, {144, 238, 144}},
      {kPaletteLightCyan, {224, 255, 255}}, {kPaletteLightRed, {255, 128, 128}},
      {kPaletteYellow, {255, 255, 0}},      {kPaletteLimeGreen, {0, 255, 0}},
      {kPaletteWhite, {255, 255, 255}},     {kPaletteEntry15, {252, 252, 252}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("entry " + std::to_string(c.entry));
    EXPECT_EQ(DefaultPalette()[c.entry], c.rgb);
    // Several of these recur in the colour cube; the named entry, being lower, must win.
    EXPECT_EQ(NearestPaletteEntry(c.rgb.r, c.rgb.g, c.rgb.b), c.entry);
    EXPECT_EQ(NearestPaletteEntryScan(c.rgb.r, c.rgb.g, c.rgb.b), c.entry);
  }
}

TEST(Palette, CubeAndGreyRampLayout) {
  const auto& p = DefaultPalette();
  EXPECT_EQ(p[16], (Rgb{0, 0, 0}));
  EXPECT_EQ(p[16 + 36 * 2 + 6 * 3 + 4], (Rgb{102, 153, 204}));
  EXPECT_EQ(p[231], (Rgb{255, 255, 255}));
  EXPECT_EQ(p[232], (Rgb{8, 8, 8}));
  EXPECT_EQ(p[243], (Rgb{118, 118, 118}));
  EXPECT_EQ(p[255], (Rgb{238, 238, 238}));
}

TEST(Palette, NearestEntryTiesAndClamping) {
  struct Case {
    int r, g, b;
    uint8_t entry;
  };
  const Case cases[] = {
      {254, 254, 254, 14},  // nearer white (1 per channel) than entry 15 (2)
      {253, 253, 253, 15},  // nearer entry 15
      {4, 4, 4, 0},         // black, cube black and grey 8 all 48 away: lowest index
      {13, 13, 13, 232},    // grey 8 and grey 18 equally near: the lower one
      {100, 150, 200, 16 + 36 * 2 + 6 * 3 + 4},  // inside the cube
      {120, 119, 121, 243},                      // the ramp's 118
      {-40, 300, 128, 16 + 6 * 5 + 3},  // clamped to (0, 255, 128), nearest cube (0, 255, 153)
      {1000, -1, -1, kPaletteRed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
    EXPECT_EQ(NearestPaletteEntryScan(c.r, c.g, c.b), c.entry);
    EXPECT_EQ(NearestPaletteEntry(c.r, c.g, c.b), c.entry);
    EXPECT_EQ(NearestPaletteEntry(c.r, c.g, c.b), c.entry);  // answered from the cache
  }
}

TEST(Palette, CacheAgreesWithTheScan) {
  for (int r = 0; r < 256; r += 17)
    for (int g = 0; g < 256; g += 17)
      for (int b = 0; b < 256; b += 17) {
        ASSERT_EQ(NearestPaletteEntry(r, g, b), NearestPaletteEntryScan(r, g, b))
            << r << "," << g << "," << b;
        ASSERT_EQ(NearestPaletteEntry(r, g, b), NearestPaletteEntryScan(r, g, b))
            << r << "," << g << "," << b;
      }
  std::mt19937 gen(2024);
  std::uniform_int_distribution<int> channel(-20, 275);  // a few out of range, to be clamped
  for (int i = 0; i < 200000; ++i) {
    const int r = channel(gen), g = channel(gen), b = channel(gen);
    ASSERT_EQ(NearestPaletteEntry(r, g, b), NearestPaletteEntryScan(r, g, b))
        << r << "," << g << "," << b;
  }
}

TEST(Palette, ColorToRgbInBothModes) {
  EXPECT_EQ(ColorToRgb(kPaletteLightGreen, true), (Rgb{144, 238, 144}));
  EXPECT_EQ(ColorToRgb(0x100 + 15, true), (Rgb{252, 252, 252}));  // only the low byte selects
  EXPECT_EQ(ColorToRgb(0x00C08040, false), (Rgb{0x40, 0x80, 0xC0}));
  EXPECT_EQ(ColorToRgb(0xFF000000u | 0x030201, false), (Rgb{1, 2, 3}));
}

}  // namespace
