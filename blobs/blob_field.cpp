/*
 * Computes the blob centres' paths and the mappings from the field to what is drawn. BlobTime
 * turns the 16-bit frame counter into program time, and CenterPath evaluates each used coordinate
 * as a sinusoid in long double before storing it as a double. FillOffsetSquares then tabulates the
 * squared offset of every grid line from each centre, so that a sample's squared distance is two
 * or three lookups summed. Callers must run CenterPath before FillOffsetSquares, because the
 * tables are read from the centres as they stand. GrayLevel and ShellBand map a distance product
 * to a grey level or to band membership.
 */
#include "blobs/blob_field.h"

#include <cmath>
#include <numbers>

namespace {

// Pi is kept in long double so that the phases derived from it enter the argument sums at extended
// precision.
constexpr long double kPi = std::numbers::pi_v<long double>;
constexpr long double kHalfPi = kPi / 2;
constexpr long double kThirdPi = kPi / 3;

enum Wave { Sin, Cos };

// base + s A f(w tau + phi - shift), in extended precision, stored as a double (shift is
// the colour raster's 1.5, subtracted after the phase as written).
double PathCoordinate(long double base, int sign, long double amplitude, Wave wave, long double w,
                      double tau, long double phi, long double shift = 0) {
  // The argument is formed as (w tau + phi) - shift; with the default shift of 0 the subtraction
  // leaves it unchanged.
  const long double arg = w * tau + phi - shift;
  const long double f = wave == Sin ? std::sin(arg) : std::cos(arg);
  // Example: the grey paths' c[0].x at tau = 0 is 200 + 150 sin(0) = 200.
  return static_cast<double>(base + sign * amplitude * f);
}

// The volumes' form: base + s A sin((n W) / D + phi), with tau = n.
double VolumeCoordinate(int sign, long double amplitude, long double w, long double d, double n,
                        long double phi) {
  // The base is fixed at 20, the middle of the 40-voxel grid, and tau is the frame count itself.
  // Example: c[0].x at n = 0 is 20 + 4 sin(pi/3), about 23.46, and its argument turns once every
  // 150 pi frames, about 471.
  const long double arg = n * w / d + phi;
  return static_cast<double>(20.0L + sign * amplitude * std::sin(arg));
}

}  // namespace

// Example: PlaneColor at n = 60 gives tau 2.0, and PlaneGray at n = 1200 gives 1.0. Once the
// counter wraps to -32768 the time turns negative, so the centres jump along their paths.
double BlobTime(BlobPaths paths, int16_t n) {
  switch (paths) {
    case BlobPaths::PlaneGray:
      return static_cast<double>(n / 1200.0L);
    case BlobPaths::PlaneColor:
      return static_cast<double>(n / 30.0L);
    case BlobPaths::Volume:
      // The volume paths take n unchanged as their time.
      break;
  }
  return n;
}

// Only the slots listed for a path set are written, and the plane paths never write z. The colour
// raster's slot 0 keeps whatever value it held before.
void CenterPath(BlobPaths paths, double tau, BlobCenters& c) {
  switch (paths) {
    case BlobPaths::PlaneGray:
      c[0].x = PathCoordinate(200, +1, 150, Sin, 150, tau, 0);
      c[0].y = PathCoordinate(200, +1, 200, Cos, 200, tau, 0);
      c[1].x = PathCoordinate(200, -1, 100, Sin, 100, tau, 0);
      c[1].y = PathCoordinate(200, +1, 80, Cos, 80, tau, 0);
      c[2].x = PathCoordinate(200, +1, 125, Sin, 125, tau, 0);
      c[2].y = PathCoordinate(200, -1, 150, Cos, 150, tau, 0);
      c[3].x = PathCoordinate(200, -1, 90, Sin, 90, tau, 0);
      c[3].y = PathCoordinate(200, -1, 80, Cos, 80, tau, 0);
      return;
    case BlobPaths::PlaneColor:
      // Centres 1 and 3 differ only in sign, so centre 3 is always (400 - x1, 400 - y1). At tau =
      // 0 centre 1 sits at (270, 200) and centre 3 at (130, 200). Centre 2 follows centre 3's path
      // 1.5 behind in phase.
      c[1].x = PathCoordinate(200, +1, 70, Sin, 1, tau, kHalfPi);
      c[1].y = PathCoordinate(200, +1, 140, Sin, 2, tau, 0);
      c[2].x = PathCoordinate(200, -1, 70, Sin, 1, tau, kHalfPi, 1.5L);
      c[2].y = PathCoordinate(200, -1, 140, Sin, 2, tau, 0, 1.5L);
      c[3].x = PathCoordinate(200, -1, 70, Sin, 1, tau, kHalfPi);
      c[3].y = PathCoordinate(200, -1, 140, Sin, 2, tau, 0);
      return;
    case BlobPaths::Volume:
      c[0] = {VolumeCoordinate(+1, 4, 2, 150, tau, kThirdPi),
              VolumeCoordinate(-1, 6, 3, 150, tau, -kThirdPi),
              VolumeCoordinate(+1, 6, 3, 150, tau, kHalfPi)};
      c[1] = {VolumeCoordinate(-1, 6, 2, 100, tau, kHalfPi),
              VolumeCoordinate(+1, 9, 3, 100, tau, 0),
              VolumeCoordinate(+1, 9, 3, 100, tau, kHalfPi)};
      c[2] = {VolumeCoordinate(+1, 8, 2, 50, tau, kHalfPi), VolumeCoordinate(+1, 12, 3, 50, tau, 0),
              VolumeCoordinate(-1, 12, 3, 50, tau, kHalfPi)};
      c[3] = {VolumeCoordinate(-1, 10, 2, 50, tau, kThirdPi),
              VolumeCoordinate(-1, 15, 3, 50, tau, 0),
              VolumeCoordinate(+1, 15, 3, 50, tau, kThirdPi)};
      // Centre 4's y runs at 50 where its x and z run at 150.
      c[4] = {VolumeCoordinate(+1, 12, 2, 150, tau, kThirdPi),
              VolumeCoordinate(-1, 18, 3, 50, tau, 0),
              VolumeCoordinate(-1, 18, 3, 150, tau, kThirdPi)};
      return;
  }
}

namespace {
// The difference is taken in long double, and the square is rounded to double only once, when it
// is returned.
inline double OffsetSquare(int j, double centre) {
  const long double d = static_cast<long double>(j) - centre;
  return static_cast<double>(d * d);
}
}  // namespace

// The range is inclusive. The colour raster passes 1 to 3, which leaves slot 0's rows as they
// were.
void FillOffsetSquares(const BlobCenters& centers, int first, int last, OffsetSquares2& t) {
  for (int c = first; c <= last; ++c) {
    for (int j = 0; j < kRasterSize; ++j) t.dx[c][j] = OffsetSquare(j, centers[c].x);
    for (int j = 0; j < kRasterSize; ++j) t.dy[c][j] = OffsetSquare(j, centers[c].y);
  }
}

void FillOffsetSquares(const BlobCenters& centers, OffsetSquares3& t) {
  for (int c = 0; c < kVolumeCenters; ++c) {
    for (int j = 0; j < kVoxelSize; ++j) t.d[c][j].dx2 = OffsetSquare(j, centers[c].x);
    for (int j = 0; j < kVoxelSize; ++j) t.d[c][j].dy2 = OffsetSquare(j, centers[c].y);
    for (int j = 0; j < kVoxelSize; ++j) t.d[c][j].dz2 = OffsetSquare(j, centers[c].z);
  }
}

int GrayLevel(double p) {
  // Far from the grey ramp (P / 10^14 below 250 or above 520) the answer is plain; the ramp itself
  // takes the extended-precision form.
  if (p < 2.5e16) return 255;
  if (p > 5.2e16) return 0;
  // Example: p = 3.005e16 gives 211.5, which llrint rounds to 212 under the default ties-to-even
  // mode.
  const long double g = 512.0L - p / 1e14L;
  const int64_t level = std::llrint(g);
  // Inside the ramp the result can still leave 0..255. For p between 2.5e16 and about 2.565e16, g
  // is 256 to 262 and is clamped to 255; for p above 5.12e16, g is negative and is clamped to 0.
  if (level < 0) return 0;
  if (level > 255) return 255;
  return static_cast<int>(level);
}

// Both bounds are strict. Example: p = 5e11 gives v = 0.5, which is outside the band, while p =
// 4e11 gives 0.4, which is inside.
bool ShellBand(double p) {
  const long double v = p / 1e12L;
  return v < 0.5L && v > 0.25L;
}
