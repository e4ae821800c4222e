#include "blobs/ratio_color_row.h"

#include <immintrin.h>

namespace {

// One sample as the plain raster does it.
inline Color RatioSample(const OffsetSquares2& t, int x, int y, double k, RatioColorState& c) {
  const double d1 = SquaredDistance(t, 1, x, y);
  const double d2 = SquaredDistance(t, 2, x, y);
  const double d3 = SquaredDistance(t, 3, x, y);
  RatioColor(c, d1, d2, d3, k);
  return PackDirectColour(RoundComponent(c.red), RoundComponent(c.green), RoundComponent(c.blue));
}

// RatioColor's clamp of a component, lane by lane, with the same comparisons: below 0 gives 0,
// above 255 gives 255, anything else (a NaN included) stays.
__attribute__((target("avx512f"))) inline __m512d ClampComponent(__m512d v) {
  const __mmask8 low = _mm512_cmp_pd_mask(v, _mm512_setzero_pd(), _CMP_LT_OQ);
  const __mmask8 high = _mm512_cmp_pd_mask(v, _mm512_set1_pd(255), _CMP_GT_OQ);
  v = _mm512_mask_blend_pd(high, v, _mm512_set1_pd(255));
  return _mm512_mask_blend_pd(low, v, _mm512_setzero_pd());
}

// Rounded as RoundComponent rounds (the current rounding mode, nearest-even by default), then
// clamped to 0..255 as PackDirectColour clamps.
__attribute__((target("avx512f"))) inline __m256i RoundedComponent(__m512d v) {
  const __m256i i = _mm512_maskz_cvtpd_epi32(0xff, v);  // every lane; the zeroing form is the same
  return _mm256_max_epi32(_mm256_min_epi32(i, _mm256_set1_epi32(255)), _mm256_setzero_si256());
}

}  // namespace

void RatioColorRow(const OffsetSquares2& t, int y, double k, RatioColorState& colour, Color* out) {
  RatioColorState c = colour;  // in registers across the row
  for (int x = 0; x < kRasterSize; ++x) out[x] = RatioSample(t, x, y, k, c);
  colour = c;
}

__attribute__((target("avx512f"))) void RatioColorRowWide(const OffsetSquares2& t, int y, double k,
                                                          RatioColorState& colour, Color* out) {
  RatioColorState c = colour;
  const __m512d dy1 = _mm512_set1_pd(t.dy[1][y]), dy2 = _mm512_set1_pd(t.dy[2][y]),
                dy3 = _mm512_set1_pd(t.dy[3][y]), gain = _mm512_set1_pd(k),
                zero = _mm512_setzero_pd();
  int x = 0;
  for (; x + 8 <= kRasterSize; x += 8) {
    // The same sums and products as SquaredDistance and RatioColor, lane by lane.
    const __m512d d1 = _mm512_add_pd(dy1, _mm512_loadu_pd(&t.dx[1][x]));
    const __m512d d2 = _mm512_add_pd(dy2, _mm512_loadu_pd(&t.dx[2][x]));
    const __m512d d3 = _mm512_add_pd(dy3, _mm512_loadu_pd(&t.dx[3][x]));
    const __m512d p12 = _mm512_mul_pd(d1, d2), p23 = _mm512_mul_pd(d2, d3),
                  p31 = _mm512_mul_pd(d3, d1);
    const __mmask8 zeroProduct = _mm512_cmp_pd_mask(p12, zero, _CMP_EQ_OQ) |
                                 _mm512_cmp_pd_mask(p23, zero, _CMP_EQ_OQ) |
                                 _mm512_cmp_pd_mask(p31, zero, _CMP_EQ_OQ);
    if (zeroProduct != 0) {
      // A component carried from the sample before: these eight one at a time.
      for (int j = x; j < x + 8; ++j) out[j] = RatioSample(t, j, y, k, c);
      continue;
    }
    const __m512d red = ClampComponent(_mm512_div_pd(_mm512_mul_pd(gain, d3), p12));
    const __m512d green = ClampComponent(_mm512_div_pd(_mm512_mul_pd(gain, d1), p23));
    const __m512d blue = ClampComponent(_mm512_div_pd(_mm512_mul_pd(gain, d2), p31));
    // Every component was computed afresh: the last lane's are the ones carried on.
    alignas(64) double last[8];
    _mm512_store_pd(last, red);
    c.red = last[7];
    _mm512_store_pd(last, green);
    c.green = last[7];
    _mm512_store_pd(last, blue);
    c.blue = last[7];
    const __m256i packed = _mm256_or_si256(
        RoundedComponent(red), _mm256_or_si256(_mm256_slli_epi32(RoundedComponent(green), 8),
                                               _mm256_slli_epi32(RoundedComponent(blue), 16)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), packed);
  }
  for (; x < kRasterSize; ++x) out[x] = RatioSample(t, x, y, k, c);
  colour = c;
}

bool WideRatioRowsAvailable() { return __builtin_cpu_supports("avx512f"); }
