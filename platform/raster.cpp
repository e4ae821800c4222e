// The software rasteriser over a Page.
//
// Coordinates may be any int. Every primitive is written in closed form, so it can start at the
// first step that reaches the page instead of walking there: clipping never changes which in-page
// pixels are drawn, nothing outside the page is written, and a primitive costs at most a few passes
// over the page's rows or columns however far away its ends lie. Arithmetic is 64-bit, and 128-bit
// where products of two coordinate differences can exceed 64 bits.
#include "platform/raster.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using i64 = int64_t;
using i128 = __int128;
using u64 = uint64_t;

inline bool Inside(const Page& p, i64 x, i64 y) {
  return x >= 0 && y >= 0 && x < p.width && y < p.height;
}

inline void Put(Page& p, i64 x, i64 y, Color c) {
  if (Inside(p, x, y)) p.pixels[static_cast<size_t>(y) * p.width + static_cast<size_t>(x)] = c;
}

// Narrows the steps [lo, hi] to those whose coordinate start + dir * i (dir +1 or -1) lies within
// 0..n-1 of the page; false when none does. Drawing then walks only on-page steps.
bool ClipSteps(i64 start, i64 dir, i64 n, i64& lo, i64& hi) {
  if (dir > 0) {
    lo = std::max(lo, -start);
    hi = std::min(hi, n - 1 - start);
  } else {
    lo = std::max(lo, start - (n - 1));
    hi = std::min(hi, start);
  }
  return lo <= hi;
}

// Row y from xa to xb inclusive (xa <= xb), clipped.
void Span(Page& p, i64 y, i64 xa, i64 xb, Color c) {
  if (y < 0 || y >= p.height) return;
  xa = std::max<i64>(xa, 0);
  xb = std::min<i64>(xb, p.width - 1);
  if (xa > xb) return;
  auto row = p.pixels.begin() + static_cast<std::ptrdiff_t>(y * p.width);
  std::fill(row + xa, row + xb + 1, c);
}

// The inclusive rectangle, corners in order (xa <= xb, ya <= yb), clipped.
void Rect(Page& p, i64 xa, i64 ya, i64 xb, i64 yb, Color c) {
  ya = std::max<i64>(ya, 0);
  yb = std::min<i64>(yb, p.height - 1);
  for (i64 y = ya; y <= yb; ++y) Span(p, y, xa, xb, c);
}

// Largest s with s * s <= v.
u64 ISqrt(u64 v) {
  u64 s = static_cast<u64>(std::sqrt(static_cast<long double>(v)));
  while (static_cast<unsigned __int128>(s) * s > v) --s;
  while (static_cast<unsigned __int128>(s + 1) * (s + 1) <= v) ++s;
  return s;
}

// The Bresenham walk of n + 1 pixels through an index, for a segment known to lie on the page:
// each step writes px[at], moves stepA along the major axis, adds twoB (2 B) to the remainder and,
// when that reaches twoA (2 A), takes it off again and moves stepB across.
inline void WalkIndexed(Color* px, i64 at, i64 stepA, i64 stepB, i64 twoA, i64 twoB, i64 rem, i64 n,
                        Color c) {
  for (; n >= 0; --n) {
    px[at] = c;
    at += stepA;
    rem += twoB;
    const bool across = rem >= twoA;
    rem -= across ? twoA : 0;
    at += across ? stepB : 0;
  }
}

// One-pixel segment, Bresenham along the major axis (x when |dx| >= |dy|), both ends drawn, walking
// from (x1, y1) to (x2, y2). In closed form, step i (0..A along the major axis, A = major length,
// B = minor length) moves the minor coordinate by k(i) = floor((2 i B + A) / (2 A)): i B / A
// rounded to nearest with halves rounded away from the start point. The pixels are thus fixed by
// the order the ends are given in; a segment given the other way round differs only where i B / A
// is exactly half-way, and it is the same set whenever no step is.
void ThinSegment(Page& p, i64 x1, i64 y1, i64 x2, i64 y2, bool xMajor, Color c) {
  // Work in (major, minor) coordinates: a along the major axis, b across it.
  const i64 a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1;
  const i64 a2 = xMajor ? x2 : y2, b2 = xMajor ? y2 : x2;
  const i64 na = xMajor ? p.width : p.height;
  const i64 sa = a2 < a1 ? -1 : 1, sb = b2 < b1 ? -1 : 1;
  const i64 A = (a2 - a1) * sa, B = (b2 - b1) * sb;  // B <= A
  if (A == 0) {
    Put(p, xMajor ? a1 : b1, xMajor ? b1 : a1, c);
    return;
  }
  // Only the steps whose major coordinate a1 + sa i lies on the page: at most the page's width (or
  // height) of them.
  i64 lo = 0, hi = A;
  if (!ClipSteps(a1, sa, na, lo, hi)) return;
  // Walk from step lo with the usual Bresenham remainder. A walk from the first end (lo 0) starts
  // with k 0 and remainder A; otherwise 2 lo B + A is divided, in 64 bits while it fits.
  i64 k = 0, rem = A;
  if (lo > 0) {
    if (A < (i64{1} << 30)) {  // lo, B <= A: 2 lo B + A < 2^61
      const i64 start = 2 * lo * B + A;
      k = start / (2 * A);
      rem = start % (2 * A);
    } else {
      const i128 start = 2 * static_cast<i128>(lo) * B + A;
      k = static_cast<i64>(start / (2 * static_cast<i128>(A)));
      rem = static_cast<i64>(start % (2 * static_cast<i128>(A)));
    }
  }
  // The minor coordinate runs from b1 to b2 (k from 0 to B): when both lie on the page, so does
  // every pixel of the walk, and it writes through an index without checks.
  const i64 nb = xMajor ? p.height : p.width;
  if (std::min(b1, b2) >= 0 && std::max(b1, b2) < nb) {
    const i64 w = p.width;
    const i64 stepA = xMajor ? sa : sa * w, stepB = xMajor ? sb * w : sb;
    const i64 a = a1 + sa * lo, b = b1 + sb * k;
    i64 at = xMajor ? b * w + a : a * w + b;
    WalkIndexed(p.pixels.data(), at, stepA, stepB, 2 * A, 2 * B, rem, hi - lo, c);
    return;
  }
  for (i64 i = lo; i <= hi; ++i) {
    const i64 a = a1 + sa * i, b = b1 + sb * k;
    if (xMajor)
      Put(p, a, b, c);
    else
      Put(p, b, a, c);
    rem += 2 * B;
    if (rem >= 2 * A) {
      rem -= 2 * A;
      ++k;
    }
  }
}

// Circle octant walk: for the offset t along one axis, the offset X(t) along the other is the
// largest x with x (x - 1) + t^2 - r^2 < 0, the midpoint algorithm's choice (the midpoint
// (x - 1/2, t) inside the circle, with its constant 1/4 dropped as the integer algorithm does).
// The octant runs from t = 0 while X(t) >= t.
i64 OctantX(i64 r, i64 t) {
  const i64 d = r * r - t * t;  // r < 2^31, so r^2 fits
  if (d <= 0) return 0;
  // x (x - 1) < d  <=>  (2x - 1)^2 <= 4d - 3
  return static_cast<i64>((ISqrt(4 * static_cast<u64>(d) - 3) + 1) / 2);
}

// One step of the octant walk from t - 1 to t: d = r^2 - t^2 follows t, and x falls to X(t).
inline void NextOctantX(i64 t, i64& x, i64& d) {
  d -= 2 * t - 1;
  while (x > 0 && x * (x - 1) >= d) --x;
}

i64 OctantEnd(i64 r) {
  i64 t = static_cast<i64>(static_cast<long double>(r) * 0.7071067811865475244L);
  while (t > 0 && OctantX(r, t) < t) --t;
  while (OctantX(r, t + 1) >= t + 1) ++t;
  return t;
}

// One half-side of the circle: the octant points at offset t along the axis "along" on side s
// (+1 or -1) of the centre, each with its mirror across that axis. along == x: points
// (cx + s t, cy +- X(t)); along == y: points (cx +- X(t), cy + s t). Only the t whose row or column
// meets the page are walked.
void CircleHalfSide(Page& p, i64 cx, i64 cy, i64 r, i64 tEnd, bool alongX, i64 s, Color c) {
  const i64 centre = alongX ? cx : cy, n = alongX ? p.width : p.height;
  i64 lo = 0, hi = tEnd;
  if (!ClipSteps(centre, s, n, lo, hi)) return;
  i64 x = OctantX(r, lo);
  i64 d = r * r - lo * lo;
  for (i64 t = lo; t <= hi; ++t) {
    if (t > lo) NextOctantX(t, x, d);
    if (alongX) {
      Put(p, cx + s * t, cy + x, c);
      Put(p, cx + s * t, cy - x, c);
    } else {
      Put(p, cx + x, cy + s * t, c);
      Put(p, cx - x, cy + s * t, c);
    }
  }
}

// Half-width of row y of the filled ellipse: the largest w with w^2 ry^2 + y^2 rx^2 <= rx^2 ry^2,
// or -1 when the row lies outside it.
i64 EllipseHalfWidth(i64 rx, i64 ry, i64 y) {
  if (y < -ry || y > ry) return -1;
  if (ry == 0) return rx;
  using u128 = unsigned __int128;
  const u128 n = static_cast<u128>(rx * rx) * static_cast<u128>(ry * ry - y * y);
  return static_cast<i64>(ISqrt(static_cast<u64>(n / static_cast<u128>(ry * ry))));  // <= rx^2
}

// The half-widths of the filled ellipse for |y| = 0 .. ry + 1 into hw, for rx, ry <= kTableRadius:
// from rx on the middle row, each row's is the previous one lowered while w^2 ry^2 exceeds
// rx^2 (ry^2 - y^2), the rule EllipseHalfWidth applies, so it costs at most rx + ry steps.
constexpr i64 kTableRadius = 256;

void SmallHalfWidths(i64 rx, i64 ry, i64* hw) {
  hw[ry + 1] = -1;
  if (ry == 0) {
    hw[0] = rx;
    return;
  }
  const i64 rx2 = rx * rx, ry2 = ry * ry;
  i64 w = rx;
  for (i64 y = 0; y <= ry; ++y) {
    const i64 limit = rx2 * (ry2 - y * y);
    while (w * w * ry2 > limit) --w;
    hw[y] = w;
  }
}

}  // namespace

void Page::Resize(int w, int h, Color fill) {
  width = std::max(w, 0);
  height = std::max(h, 0);
  pixels.assign(static_cast<size_t>(width) * height, fill);
}

void RasterClear(Page& page, Color c) {
#if defined(__x86_64__) && defined(__GNUC__)
  // One string store over the whole table: for a page-sized fill the processor writes whole cache
  // lines without reading them first, as a loop of ordinary stores must, in about half the time.
  void* dst = page.pixels.data();
  size_t n = page.pixels.size();
  asm volatile("rep stosl" : "+D"(dst), "+c"(n) : "a"(c) : "memory");
#else
  std::fill(page.pixels.begin(), page.pixels.end(), c);
#endif
}

// Thickness 3 adds the parallel segments one pixel either side across the minor axis (above and
// below a mostly horizontal segment, |dx| >= |dy|; left and right of a mostly vertical one); in
// general an odd thickness 2h + 1 draws h on either side, and thicknesses below 3 draw one pixel.
void RasterSegment(Page& page, int x1, int y1, int x2, int y2, Color c, int thickness) {
  const i64 dx = static_cast<i64>(x2) - x1, dy = static_cast<i64>(y2) - y1;
  const i64 adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const bool xMajor = adx >= ady;
  const i64 h = thickness >= 3 ? (thickness - 1) / 2 : 0;
  if (h == 0 && std::min(x1, x2) >= 0 && std::min(y1, y2) >= 0 && std::max(x1, x2) < page.width &&
      std::max(y1, y2) < page.height) {
    // Both ends on the page, so is every pixel: ThinSegment's walk from step 0 (k 0, remainder A)
    // without clipping, through an index.
    const i64 w = page.width, A = xMajor ? adx : ady, B = xMajor ? ady : adx;
    const i64 stepX = dx < 0 ? -1 : 1, stepY = dy < 0 ? -w : w;
    const i64 stepA = xMajor ? stepX : stepY, stepB = xMajor ? stepY : stepX;
    WalkIndexed(page.pixels.data(), static_cast<i64>(y1) * w + x1, stepA, stepB, 2 * A, 2 * B, A, A,
                c);
    return;
  }
  for (i64 o = -h; o <= h; ++o) {
    if (xMajor)
      ThinSegment(page, x1, y1 + o, x2, y2 + o, true, c);
    else
      ThinSegment(page, x1 + o, y1, x2 + o, y2, false, c);
  }
}

// Midpoint circle: the octant 0 <= t <= X(t) mirrored eight ways; radius 0 gives the centre alone,
// a negative radius nothing.
void RasterCircle(Page& page, int cx, int cy, int radius, Color c) {
  if (radius < 0) return;
  const i64 r = radius;
  if (cx - r >= 0 && cy - r >= 0 && cx + r < page.width && cy + r < page.height) {
    // Wholly on the page: one walk of the octant from X(0) = r while X(t) >= t (X(t) - t falls
    // as t grows, so that is t = 0 .. tEnd), each point written eight ways without checks.
    const i64 w = page.width;
    Color* centre = page.pixels.data() + cy * w + cx;
    i64 x = r, d = r * r;
    for (i64 t = 0;; ++t) {
      if (t > 0) NextOctantX(t, x, d);
      if (x < t) break;
      centre[t * w + x] = c;
      centre[t * w - x] = c;
      centre[-t * w + x] = c;
      centre[-t * w - x] = c;
      centre[x * w + t] = c;
      centre[x * w - t] = c;
      centre[-x * w + t] = c;
      centre[-x * w - t] = c;
    }
    return;
  }
  const i64 tEnd = OctantEnd(r);
  for (i64 s : {1, -1}) {
    CircleHalfSide(page, cx, cy, r, tEnd, true, s, c);
    CircleHalfSide(page, cx, cy, r, tEnd, false, s, c);
  }
}

// The pixels (x, y) about the centre with (x/rx)^2 + (y/ry)^2 <= 1 (so rx or ry 0 gives a segment
// and both 0 one pixel). The outline is every such pixel with one of its four neighbours outside
// the set, which makes a closed one-pixel ring; the rest is filled. Negative radii draw nothing.
void RasterFilledEllipse(Page& page, int cx, int cy, int rx, int ry, Color fill, Color outline) {
  if (rx < 0 || ry < 0) return;
  const i64 yLo = std::max<i64>(-static_cast<i64>(ry), -static_cast<i64>(cy));
  const i64 yHi = std::min<i64>(ry, static_cast<i64>(page.height) - 1 - cy);
  if (yLo > yHi) return;
  // Small ellipses take their half-widths from a table for |y| = 0 .. ry + 1, filled without
  // division; larger ones compute each row's.
  std::array<i64, kTableRadius + 2> table;
  const bool small = rx <= kTableRadius && ry <= kTableRadius;
  if (small) SmallHalfWidths(rx, ry, table.data());
  auto halfWidth = [&](i64 y) {
    return small ? table[static_cast<size_t>(y < 0 ? -y : y)] : EllipseHalfWidth(rx, ry, y);
  };
  i64 above = halfWidth(yLo - 1), w = halfWidth(yLo);
  if (small && i64{cx} - rx >= 0 && i64{cx} + rx < page.width) {
    // Every row lies across the page: its spans, the same as below, are written without
    // clipping.
    const i64 pw = page.width;
    for (i64 y = yLo, at = (cy + yLo) * pw + cx; y <= yHi; ++y, at += pw) {
      Color* row = page.pixels.data() + at;
      const i64 below = halfWidth(y + 1);
      const i64 inner = std::min({above, below, w - 1});
      if (inner >= 0) {
        std::fill(row - w, row - inner, outline);
        std::fill(row - inner, row + inner + 1, fill);
        std::fill(row + inner + 1, row + w + 1, outline);
      } else {
        std::fill(row - w, row + w + 1, outline);
      }
      above = w;
      w = below;
    }
    return;
  }
  for (i64 y = yLo; y <= yHi; ++y) {
    const i64 below = halfWidth(y + 1);
    // |x| <= inner: all four neighbours inside; beyond it, out to w, the ring.
    const i64 inner = std::min({above, below, w - 1});
    const i64 py = cy + y;
    if (inner >= 0) Span(page, py, cx - inner, cx + inner, fill);
    Span(page, py, cx - w, cx - inner - 1, outline);
    Span(page, py, cx + inner + 1, cx + w, outline);
    above = w;
    w = below;
  }
}

// The four sides, each thickness pixels wide centred on the rectangle's edge (thickness 3: one
// pixel either side), drawn as filled bands that overlap at the corners, so thick corners are
// square.
void RasterBoxOutline(Page& page, int x1, int y1, int x2, int y2, Color c, int thickness) {
  const i64 h = thickness >= 3 ? (thickness - 1) / 2 : 0;
  const i64 xa = std::min(x1, x2), xb = std::max(x1, x2);
  const i64 ya = std::min(y1, y2), yb = std::max(y1, y2);
  Rect(page, xa - h, ya - h, xb + h, ya + h, c);
  Rect(page, xa - h, yb - h, xb + h, yb + h, c);
  Rect(page, xa - h, ya - h, xa + h, yb + h, c);
  Rect(page, xb - h, ya - h, xb + h, yb + h, c);
}

void RasterFillBox(Page& page, int x1, int y1, int x2, int y2, Color c) {
  Rect(page, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), c);
}
