// The rasteriser pixel by pixel: small pictures for the shapes, and references computed pixel by
// pixel from each shape's defining rule for clipping far outside the 16-bit range.
#include "platform/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/graph.h"
#include "platform/kit_state.h"

namespace {

using i64 = int64_t;
using Picture = std::vector<std::string>;
using PixelSet = std::set<std::pair<int, int>>;

constexpr Color kBack = 0;

Page MakePage(int w, int h) {
  Page p;
  p.Resize(w, h, kBack);
  return p;
}

// One character a pixel: '.' for the background, else the colour value as a letter (1 = 'a').
Picture ToPicture(const Page& p) {
  Picture rows;
  for (int y = 0; y < p.height; ++y) {
    std::string row;
    for (int x = 0; x < p.width; ++x) {
      const Color c = p.At(x, y);
      row += c == kBack ? '.' : static_cast<char>('a' + c - 1);
    }
    rows.push_back(row);
  }
  return rows;
}

PixelSet Drawn(const Page& p) {
  PixelSet s;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.At(x, y) != kBack) s.insert({x, y});
  return s;
}

// The window [ox, ox + w) x [oy, oy + h) of a bigger page, as a page of its own.
Page Window(const Page& big, int ox, int oy, int w, int h) {
  Page p = MakePage(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.pixels[y * w + x] = big.At(ox + x, oy + y);
  return p;
}

// --- Segments ---
// From the centre of a 13x13 page to one end in each octant: 6 steps along the major axis, 2
// across, so the minor offsets are 0 0 1 1 1 2 2 (no step lies half-way).
struct SegmentCase {
  int x2, y2;
  PixelSet pixels;
};

TEST(RasterSegment, EveryOctantStepsAlongItsMajorAxis) {
  const SegmentCase cases[] = {
      {12, 8, {{6, 6}, {7, 6}, {8, 7}, {9, 7}, {10, 7}, {11, 8}, {12, 8}}},
      {12, 4, {{6, 6}, {7, 6}, {8, 5}, {9, 5}, {10, 5}, {11, 4}, {12, 4}}},
      {0, 8, {{6, 6}, {5, 6}, {4, 7}, {3, 7}, {2, 7}, {1, 8}, {0, 8}}},
      {0, 4, {{6, 6}, {5, 6}, {4, 5}, {3, 5}, {2, 5}, {1, 4}, {0, 4}}},
      {8, 12, {{6, 6}, {6, 7}, {7, 8}, {7, 9}, {7, 10}, {8, 11}, {8, 12}}},
      {4, 12, {{6, 6}, {6, 7}, {5, 8}, {5, 9}, {5, 10}, {4, 11}, {4, 12}}},
      {8, 0, {{6, 6}, {6, 5}, {7, 4}, {7, 3}, {7, 2}, {8, 1}, {8, 0}}},
      {4, 0, {{6, 6}, {6, 5}, {5, 4}, {5, 3}, {5, 2}, {4, 1}, {4, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("to " + std::to_string(c.x2) + "," + std::to_string(c.y2));
    Page p = MakePage(13, 13);
    RasterSegment(p, 6, 6, c.x2, c.y2, 1, 1);
    EXPECT_EQ(Drawn(p), c.pixels);
    // Without half-way steps, the reversed segment draws the same pixels.
    Page q = MakePage(13, 13);
    RasterSegment(q, c.x2, c.y2, 6, 6, 1, 1);
    EXPECT_EQ(Drawn(q), c.pixels);
  }
}

TEST(RasterSegment, AxesDiagonalsAndZeroLength) {
  Page p = MakePage(6, 5);
  RasterSegment(p, 0, 0, 4, 4, 1, 1);  // diagonal
  RasterSegment(p, 5, 0, 5, 3, 2, 1);  // vertical
  RasterSegment(p, 1, 4, 4, 4, 3, 1);  // horizontal, drawn over the diagonal's end
  RasterSegment(p, 3, 0, 3, 0, 4, 1);  // one pixel
  EXPECT_EQ(ToPicture(p), (Picture{
                              "a..d.b",
                              ".a...b",
                              "..a..b",
                              "...a.b",
                              ".cccc.",
                          }));
}

TEST(RasterSegment, HalfWayStepsRoundAwayFromTheStart) {
  // 4 steps, 2 across: steps 1 and 3 lie half-way and move on towards the far end.
  Page p = MakePage(5, 3);
  RasterSegment(p, 0, 0, 4, 2, 1, 1);
  EXPECT_EQ(ToPicture(p), (Picture{"a....", ".aa..", "...aa"}));
  Page q = MakePage(5, 3);
  RasterSegment(q, 4, 2, 0, 0, 1, 1);
  EXPECT_EQ(ToPicture(q), (Picture{"aa...", "..aa.", "....a"}));
}

TEST(RasterSegment, ThickPenWidensAcrossTheMinorAxis) {
  Page p = MakePage(9, 9);
  RasterSegment(p, 1, 1, 5, 2, 1, 3);  // mostly horizontal: above and below
  RasterSegment(p, 7, 4, 6, 7, 2, 3);  // mostly vertical: left and right
  RasterSegment(p, 0, 6, 0, 6, 3, 3);  // zero length counts as horizontal
  RasterSegment(p, 2, 8, 4, 8, 4, 3);  // row 9 is off the page
  EXPECT_EQ(ToPicture(p), (Picture{
                              ".aa......",
                              ".aaaaa...",
                              ".aaaaa...",
                              "...aaa...",
                              "......bbb",
                              "c.....bbb",
                              "c....bbb.",
                              "c.dddbbb.",
                              "..ddd....",
                          }));
}

// --- Clipping ---
// The pixels of the one-pixel segment on a w x h page, computed column by column (or row by row)
// from the segment's rule: step i along the major axis moves floor((2 i B + A) / (2 A)) across it.
PixelSet SegmentReference(i64 x1, i64 y1, i64 x2, i64 y2, int w, int h) {
  PixelSet s;
  const bool xMajor = std::llabs(x2 - x1) >= std::llabs(y2 - y1);
  const i64 a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1, a2 = xMajor ? x2 : y2,
            b2 = xMajor ? y2 : x2;
  const i64 A = std::llabs(a2 - a1), B = std::llabs(b2 - b1);
  const i64 sa = a2 < a1 ? -1 : 1, sb = b2 < b1 ? -1 : 1;
  for (i64 a = 0; a < (xMajor ? w : h); ++a) {
    const i64 i = (a - a1) * sa;
    if (i < 0 || i > A) continue;
    const i64 k = A == 0 ? 0
                         : static_cast<i64>((2 * static_cast<__int128>(i) * B + A) /
                                            (2 * static_cast<__int128>(A)));
    const i64 b = b1 + sb * k;
    if (b < 0 || b >= (xMajor ? h : w)) continue;
    s.insert(xMajor ? std::pair<int, int>(a, b) : std::pair<int, int>(b, a));
  }
  return s;
}

TEST(RasterClip, SegmentsFarOutsideDrawExactlyTheirInPagePixels) {
  const int big = 2000000000;
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {
      {-big, -big, big, big},          // the diagonal through the page
      {-big, -big / 2, big, big / 2},  // half slope: y = floor((x + 1) / 2)
      {big, big / 2, -big, -big / 2},  // the same, given the other way round
      {INT_MIN, 7, INT_MAX, 9},        // nearly horizontal, across the whole int range
      {3, INT_MIN, 12, INT_MAX},       // nearly vertical
      {-1000000000, big, 10, -10},     // steep: in through the bottom, out through the left edge
      {INT_MAX, INT_MAX, INT_MIN, INT_MIN + 5},
      {big, -big, -big + 7, big},     // anti-diagonal missing the page corner by a little
      {5, 5, big, 3},                 // starting inside
      {-big, -big, -big + 10, -big},  // wholly outside
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + " " + std::to_string(c.x2) +
                 "," + std::to_string(c.y2));
    Page p = MakePage(16, 16);
    RasterSegment(p, c.x1, c.y1, c.x2, c.y2, 1, 1);
    EXPECT_EQ(Drawn(p), SegmentReference(c.x1, c.y1, c.x2, c.y2, 16, 16));
  }
  Page p = MakePage(6, 4);
  RasterSegment(p, -big, -big / 2, big, big / 2, 1, 1);
  EXPECT_EQ(ToPicture(p), (Picture{"a.....", ".aa...", "...aa.", ".....a"}));
}

TEST(RasterClip, ShapesOverTheEdgesMatchTheSameShapesOnABiggerPage) {
  // Each shape is drawn on a 16x16 page and, moved by (16, 16), on a 48x48 page whose middle window
  // stands for the small page: the pixels must agree in the window, whatever hangs over the edges.
  using Draw = void (*)(Page&, int dx, int dy);
  const Draw shapes[] = {
      [](Page& p, int d, int e) { RasterSegment(p, -5 + d, 3 + e, 20 + d, 12 + e, 1, 3); },
      [](Page& p, int d, int e) { RasterSegment(p, 14 + d, -9 + e, 2 + d, 25 + e, 2, 3); },
      [](Page& p, int d, int e) { RasterSegment(p, 15 + d, 16 + e, -1 + d, 16 + e, 3, 3); },
      [](Page& p, int d, int e) { RasterCircle(p, 2 + d, 3 + e, 7, 1); },
      [](Page& p, int d, int e) { RasterCircle(p, 8 + d, 8 + e, 11, 2); },
      [](Page& p, int d, int e) { RasterCircle(p, 17 + d, -2 + e, 6, 3); },
      [](Page& p, int d, int e) { RasterFilledEllipse(p, 0 + d, 8 + e, 9, 5, 1, 2); },
      [](Page& p, int d, int e) { RasterFilledEllipse(p, 12 + d, 15 + e, 4, 12, 3, 4); },
      [](Page& p, int d, int e) { RasterBoxOutline(p, -1 + d, 3 + e, 15 + d, 16 + e, 1, 3); },
      [](Page& p, int d, int e) { RasterBoxOutline(p, 20 + d, -4 + e, 4 + d, 10 + e, 2, 1); },
      [](Page& p, int d, int e) { RasterFillBox(p, -3 + d, 14 + e, 6 + d, 30 + e, 1); },
  };
  int n = 0;
  for (Draw draw : shapes) {
    SCOPED_TRACE("shape " + std::to_string(n++));
    Page small = MakePage(16, 16), big = MakePage(48, 48);
    draw(small, 0, 0);
    draw(big, 16, 16);
    EXPECT_EQ(ToPicture(small), ToPicture(Window(big, 16, 16, 16, 16)));
    EXPECT_FALSE(Drawn(small).empty());
  }
}

// --- Circles ---
TEST(RasterCircle, SmallRadii) {
  struct Case {
    int radius;
    Picture picture;
  };
  const Case cases[] = {
      {-1, {".......", ".......", ".......", ".......", ".......", ".......", "......."}},
      {0, {".......", ".......", ".......", "...a...", ".......", ".......", "......."}},
      {1, {".......", ".......", "...a...", "..a.a..", "...a...", ".......", "......."}},
      {3, {"..aaa..", ".a...a.", "a.....a", "a.....a", "a.....a", ".a...a.", "..aaa.."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("radius " + std::to_string(c.radius));
    Page p = MakePage(7, 7);
    RasterCircle(p, 3, 3, c.radius, 1);
    EXPECT_EQ(ToPicture(p), c.picture);
  }
}

// The textbook incremental midpoint circle, plotting its octant eight ways.
PixelSet ClassicMidpointCircle(int cx, int cy, int r) {
  PixelSet s;
  int x = r, y = 0, d = 1 - r;
  while (x >= y) {
    for (auto [u, v] : {std::pair{x, y}, std::pair{y, x}})
      for (int sx : {1, -1})
        for (int sy : {1, -1}) s.insert({cx + sx * u, cy + sy * v});
    ++y;
    if (d < 0) {
      d += 2 * y + 1;
    } else {
      --x;
      d += 2 * (y - x) + 1;
    }
  }
  return s;
}

TEST(RasterCircle, AgreesWithTheIncrementalMidpointAlgorithm) {
  for (int r = 0; r <= 300; ++r) {
    Page p = MakePage(2 * r + 3, 2 * r + 3);
    RasterCircle(p, r + 1, r + 1, r, 1);
    ASSERT_EQ(Drawn(p), ClassicMidpointCircle(r + 1, r + 1, r)) << "radius " << r;
  }
}

// Whether pixel (x, y) lies on the circle: one coordinate offset t within the octant (t <= X(t))
// and the other equal to X(t), the largest x with x (x - 1) < r^2 - t^2, found here by bisection.
bool OnCircle(i64 cx, i64 cy, i64 r, i64 x, i64 y) {
  auto octantX = [r](i64 t) {
    const __int128 d = static_cast<__int128>(r) * r - static_cast<__int128>(t) * t;
    i64 lo = 0, hi = r + 1;  // X(t) in [lo, hi)
    while (hi - lo > 1) {
      const i64 mid = (lo + hi) / 2;
      (static_cast<__int128>(mid) * (mid - 1) < d ? lo : hi) = mid;
    }
    return lo;
  };
  const i64 u = std::llabs(x - cx), v = std::llabs(y - cy);
  return (v <= octantX(v) && u == octantX(v)) || (u <= octantX(u) && v == octantX(u));
}

TEST(RasterClip, HugeCirclesDrawExactlyTheirInPagePixels) {
  struct Case {
    int cx, cy, r;
  };
  const Case cases[] = {
      {-2000000000, 8, 2000000005},           // its right-most column crosses the page
      {8, 2000000000, 1999999995},            // its top crosses the page
      {INT_MIN + 3, 8, INT_MAX},              // the largest radius: its right-most column is x = 2
      {1500000000, -1500000000, 2121320344},  // the 45-degree octant boundary reaches the page
      {7, 7, 2000000000},                     // centre inside, outline far away
      {-1000000000, 5, 3},                    // wholly outside
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cx) + "," + std::to_string(c.cy) + " r " + std::to_string(c.r));
    Page p = MakePage(16, 16);
    RasterCircle(p, c.cx, c.cy, c.r, 1);
    PixelSet expected;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if (OnCircle(c.cx, c.cy, c.r, x, y)) expected.insert({x, y});
    EXPECT_EQ(Drawn(p), expected);
  }
}

// --- Filled ellipses ---
TEST(RasterFilledEllipse, FillsInsideAndOutlinesTheRing) {
  struct Case {
    int rx, ry;
    Picture picture;
  };
  // Fill 'a', outline 'b', centre (4, 3).
  const Case cases[] = {
      {3,
       2,
       {".........", "....b....", "..bbabb..", ".baaaaab.", "..bbabb..", "....b....", "........."}},
      {4,
       3,
       {"....b....", "..bbabb..", ".baaaaab.", "baaaaaaab", ".baaaaab.", "..bbabb..", "....b...."}},
      {0,
       2,
       {".........", "....b....", "....b....", "....b....", "....b....", "....b....", "........."}},
      {3,
       0,
       {".........", ".........", ".........", ".bbbbbbb.", ".........", ".........", "........."}},
      {0,
       0,
       {".........", ".........", ".........", "....b....", ".........", ".........", "........."}},
      {-1,
       2,
       {".........", ".........", ".........", ".........", ".........", ".........", "........."}},
      {2,
       -1,
       {".........", ".........", ".........", ".........", ".........", ".........", "........."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("rx " + std::to_string(c.rx) + " ry " + std::to_string(c.ry));
    Page p = MakePage(9, 7);
    RasterFilledEllipse(p, 4, 3, c.rx, c.ry, 1, 2);
    EXPECT_EQ(ToPicture(p), c.picture);
  }
}

// The ellipse's rule pixel by pixel: inside when x^2 ry^2 + y^2 rx^2 <= rx^2 ry^2 (for rx, ry > 0),
// outline when inside with one of the four neighbours outside.
Color EllipseReference(i64 cx, i64 cy, i64 rx, i64 ry, i64 x, i64 y) {
  using u128 = unsigned __int128;
  auto inside = [&](i64 px, i64 py) {
    const u128 dx = static_cast<u128>(std::llabs(px - cx)),
               dy = static_cast<u128>(std::llabs(py - cy));
    const u128 rx2 = static_cast<u128>(rx) * rx, ry2 = static_cast<u128>(ry) * ry;
    return dx * dx * ry2 + dy * dy * rx2 <= rx2 * ry2;
  };
  if (!inside(x, y)) return kBack;
  const bool edge =
      !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
  return edge ? 2 : 1;
}

TEST(RasterFilledEllipse, MatchesItsRulePixelByPixel) {
  struct Case {
    int cx, cy, rx, ry, w, h;
  };
  std::vector<Case> cases;
  for (int rx = 1; rx <= 13; rx += 3)
    for (int ry = 1; ry <= 17; ry += 4)
      cases.push_back({rx + 1, ry + 1, rx, ry, 2 * rx + 3, 2 * ry + 3});
  // Far outside the 16-bit range, crossing a 16x16 page.
  cases.push_back({-2000000000, 8, 2000000006, 7, 16, 16});
  cases.push_back({8, INT_MAX, 3, INT_MAX - 10, 16, 16});
  cases.push_back({INT_MIN + 5, 8, INT_MAX, INT_MAX, 16, 16});                // the largest radii
  cases.push_back({1000000000, 1000000000, 1414213554, 1414213554, 16, 16});  // a quarter arc
  cases.push_back({1000000000, 8, 999999995, 40, 16, 16});  // only row 8 reaches the page
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cx) + "," + std::to_string(c.cy) + " " + std::to_string(c.rx) +
                 "x" + std::to_string(c.ry));
    Page p = MakePage(c.w, c.h);
    RasterFilledEllipse(p, c.cx, c.cy, c.rx, c.ry, 1, 2);
    Page expected = MakePage(c.w, c.h);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        expected.pixels[y * c.w + x] = EllipseReference(c.cx, c.cy, c.rx, c.ry, x, y);
    EXPECT_EQ(ToPicture(p), ToPicture(expected));
  }
}

// --- Boxes ---
TEST(RasterBox, OutlineAndFillInEitherCornerOrder) {
  Page p = MakePage(12, 11);
  RasterBoxOutline(p, 5, 3, 1, 1, 1, 1);  // corners given bottom-right first
  RasterBoxOutline(p, 9, 1, 9, 1, 4, 1);  // a one-pixel box
  RasterFillBox(p, 11, 10, 10, 6, 2);
  RasterBoxOutline(p, 2, 5, 6, 9, 3, 3);  // thick: one pixel either side of each edge
  EXPECT_EQ(ToPicture(p), (Picture{
                              "............",
                              ".aaaaa...d..",
                              ".a...a......",
                              ".aaaaa......",
                              ".ccccccc....",
                              ".ccccccc....",
                              ".ccccccc..bb",
                              ".ccc.ccc..bb",
                              ".ccccccc..bb",
                              ".ccccccc..bb",
                              ".ccccccc..bb",
                          }));
}

TEST(RasterBox, FarCornersFillOrFrameOnlyWhatIsOnThePage) {
  Page p = MakePage(5, 4);
  RasterFillBox(p, INT_MAX, INT_MIN, 2, 1, 1);
  RasterBoxOutline(p, INT_MIN, 2, 1, INT_MAX, 2, 1);
  EXPECT_EQ(ToPicture(p), (Picture{"..aaa", "..aaa", "bb...", ".b..."}));
  Page q = MakePage(5, 4);
  RasterBoxOutline(q, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1, 3);  // every side off the page
  EXPECT_TRUE(Drawn(q).empty());
}

// --- Random shapes against their rules ---
// Segments (one and three pixels wide), circles and filled ellipses at random places and sizes on
// a small page, each compared pixel by pixel with the references above: centres and ends around
// and on the page's edges, radii about the size where small ellipses switch to another way of
// finding their row widths, and coordinates far outside the 16-bit range. Writes before the page's
// table are left to the sanitizer build.
TEST(RasterClip, RandomShapesMatchTheirRulesPixelByPixel) {
  constexpr int kW = 20, kH = 16;
  constexpr Color kGuard = 77;
  std::mt19937 gen(2024);
  auto pick = [&gen](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
  auto coord = [&](int n) {
    switch (pick(0, 6)) {
      case 0:
        return pick(INT_MIN, INT_MAX);
      case 6:
        return pick(0, 1) ? INT_MIN + pick(0, 300) : INT_MAX - pick(0, 300);
      case 1:
        return pick(-100000, 100000);
      case 2:
      case 3:
        return pick(0, n - 1);  // on the page
      default:
        return pick(-12, n + 12);  // near or on the page, often on an edge
    }
  };
  auto radius = [&]() {
    switch (pick(0, 5)) {
      case 0:
        return pick(250, 262);
      case 1:
        return pick(0, 200000);
      default:
        return pick(0, 14);
    }
  };
  for (int n = 0; n < 12000; ++n) {
    const int x1 = coord(kW), y1 = coord(kH), x2 = coord(kW), y2 = coord(kH);
    SCOPED_TRACE("shape " + std::to_string(n) + " at " + std::to_string(x1) + "," +
                 std::to_string(y1) + " " + std::to_string(x2) + "," + std::to_string(y2));
    Page p = MakePage(kW, kH);
    p.pixels.resize(kW * (kH + 2), kGuard);  // two rows of guard past the last row
    Page expected = MakePage(kW, kH);
    switch (n % 4) {
      case 0:
      case 1: {
        const int thickness = n % 4 == 0 ? 1 : 3;
        RasterSegment(p, x1, y1, x2, y2, 1, thickness);
        // The wide pen is the one-pixel segment moved one pixel either way across its minor axis.
        const bool xMajor = std::llabs(i64{x2} - x1) >= std::llabs(i64{y2} - y1);
        const int h = thickness == 3 ? 1 : 0;
        for (int o = -h; o <= h; ++o) {
          const i64 ox = xMajor ? 0 : o, oy = xMajor ? o : 0;
          for (auto [x, y] : SegmentReference(x1 + ox, y1 + oy, x2 + ox, y2 + oy, kW, kH))
            expected.pixels[y * kW + x] = 1;
        }
        break;
      }
      case 2: {
        const int r = radius();
        RasterCircle(p, x1, y1, r, 1);
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x)
            if (OnCircle(x1, y1, r, x, y)) expected.pixels[y * kW + x] = 1;
        break;
      }
      default: {
        const int rx = std::max(radius(), 1), ry = std::max(radius(), 1);  // the rule's range
        RasterFilledEllipse(p, x1, y1, rx, ry, 1, 2);
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x)
            expected.pixels[y * kW + x] = EllipseReference(x1, y1, rx, ry, x, y);
        break;
      }
    }
    ASSERT_EQ(ToPicture(p), ToPicture(expected));
    ASSERT_EQ(std::count(p.pixels.begin() + kW * kH, p.pixels.end(), kGuard), 2 * kW);
  }
}

// --- Nothing outside the page ---
TEST(RasterClip, RandomShapesNeverWritePastThePage) {
  // The page's pixel table is given a tail beyond width * height: a write past the last row would
  // land there. Writes left or right of a row would land in a neighbouring row and are caught by
  // the comparisons above; the sanitizer build catches anything before the table.
  constexpr int kW = 12, kH = 10, kTail = 64;
  constexpr Color kGuard = 77;
  Page p = MakePage(kW, kH);
  p.pixels.resize(kW * kH + kTail, kGuard);
  std::mt19937 gen(12345);
  auto coord = [&gen]() -> int {
    switch (gen() % 4) {
      case 0:
        return static_cast<int>(gen() % 40) - 14;  // near the page
      case 1:
        return static_cast<int>(gen());  // any int
      case 2:
        return gen() % 2 ? INT_MAX - static_cast<int>(gen() % 4)
                         : INT_MIN + static_cast<int>(gen() % 4);
      default:
        return static_cast<int>(gen() % 140000) - 70000;  // beyond 16 bits
    }
  };
  for (int n = 0; n < 20000; ++n) {
    const int a = coord(), b = coord(), c = coord(), d = coord();
    switch (n % 5) {
      case 0:
        RasterSegment(p, a, b, c, d, 1, n % 2 ? 3 : 1);
        break;
      case 1:
        RasterCircle(p, a, b, std::abs(c % 100000), 2);
        break;
      case 2:
        RasterFilledEllipse(p, a, b, std::abs(c % 100000), std::abs(d % 100000), 3, 4);
        break;
      case 3:
        RasterBoxOutline(p, a, b, c, d, 5, 3);
        break;
      default:
        RasterFillBox(p, a, b, c, d, 6);
        break;
    }
  }
  for (int i = kW * kH; i < kW * kH + kTail; ++i)
    ASSERT_EQ(p.pixels[i], kGuard) << "tail slot " << i;
}

// --- PlotRow ---
// PlotRow draws into the kit's drawing page: the fixture puts a small page there with a row of
// guard past its last row, where a write past the page's end would land. A write left of a row
// lands in the row above and one right of it in the row below; writes before the first row are
// left to the sanitizer build.
class PlotRowTest : public ::testing::Test {
 protected:
  static constexpr int kW = 6, kH = 4;
  static constexpr Color kGuard = 77;
  void SetUp() override {
    saved = std::move(kit::DrawPage());
    kit::DrawPage() = GuardedPage();
  }
  void TearDown() override { kit::DrawPage() = std::move(saved); }
  static Page GuardedPage() {
    Page p = MakePage(kW, kH);
    p.pixels.resize(kW * (kH + 1), kGuard);
    return p;
  }
  static bool GuardIntact(const Page& p) {
    return std::count(p.pixels.begin() + kW * kH, p.pixels.end(), kGuard) == kW;
  }
  // Colours 1, 2, 3, ... ('a', 'b', 'c', ... in a picture), so that each pixel shows which of the
  // row's colours reached it.
  static std::vector<Color> Colours(int count) {
    std::vector<Color> c(std::max(count, 0));
    for (size_t i = 0; i < c.size(); ++i) c[i] = static_cast<Color>(i + 1);
    return c;
  }
  Page saved;
};

TEST_F(PlotRowTest, RowsAcrossEachEdgeKeepExactlyTheirOnPagePixels) {
  struct Case {
    const char* what;
    int x, y, count;
    Picture picture;
  };
  const Picture blank = {"......", "......", "......", "......"};
  const Case cases[] = {
      {"across the left edge", -2, 1, 4, {"......", "cd....", "......", "......"}},
      {"from the left edge", 0, 1, 2, {"......", "ab....", "......", "......"}},
      {"ending just left of the page", -3, 1, 3, blank},
      {"across the right edge", 3, 1, 5, {"......", "...abc", "......", "......"}},
      {"up to the right edge", 2, 2, 4, {"......", "......", "..abcd", "......"}},
      {"starting just right of the page", 6, 1, 2, blank},
      {"the top row across both edges", -1, 0, 8, {"bcdefg", "......", "......", "......"}},
      {"above the top row", 0, -1, 6, blank},
      {"the last row across both edges", -1, 3, 8, {"......", "......", "......", "bcdefg"}},
      {"the last row up to its end", 4, 3, 2, {"......", "......", "......", "....ab"}},
      {"the last row across the right edge", 4, 3, 3, {"......", "......", "......", "....ab"}},
      {"below the last row", 0, 4, 6, blank},
      {"no pixels", 2, 1, 0, blank},
      {"a negative count", 2, 1, -3, blank},
      {"x + count beyond the int range", INT_MAX - 1, 1, 4, blank},
      {"far left", INT_MIN, 1, 4, blank},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::DrawPage() = GuardedPage();
    const std::vector<Color> colours = Colours(std::max(c.count, 1));
    PlotRow(c.x, c.y, colours.data(), c.count);
    EXPECT_EQ(ToPicture(kit::DrawPage()), c.picture);
    EXPECT_TRUE(GuardIntact(kit::DrawPage())) << "written past the last row";
  }
}

// Every placement near the page, each edge and corner: the same pixels as PlotPixel for each
// colour in turn, and nothing past the last row.
TEST_F(PlotRowTest, EveryPlacementNearThePageIsOnePixelAtATime) {
  for (int count = 0; count <= kW + 4; ++count) {
    const std::vector<Color> colours = Colours(count);
    for (int y = -2; y <= kH + 1; ++y) {
      for (int x = -count - 2; x <= kW + 2; ++x) {
        SCOPED_TRACE(std::to_string(count) + " pixels from " + std::to_string(x) + "," +
                     std::to_string(y));
        kit::DrawPage() = GuardedPage();
        PlotRow(x, y, colours.data(), count);
        Page expected = GuardedPage();
        for (int i = 0; i < count; ++i) RasterPixel(expected, x + i, y, colours[i]);
        ASSERT_EQ(ToPicture(kit::DrawPage()), ToPicture(expected));
        ASSERT_TRUE(GuardIntact(kit::DrawPage())) << "written past the last row";
      }
    }
  }
}

}  // namespace
