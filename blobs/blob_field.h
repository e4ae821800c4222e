// The blob field shared by the four blob programs: up to five centres moving on closed paths, the
// per-frame tables of squared offsets between the grid lines and the centres, the product of the
// squared distances, and the three mappings from the field to what is drawn: GrayLevel (the grey
// raster), RatioColor (the coloured raster and both volumes) and ShellBand (which voxels the
// volumes draw). Centre coordinates are in grid units: raster pixels or voxel indices.
#pragma once

#include <emmintrin.h>

#include <array>
#include <cstdint>

#include "points3d/vec3.h"

struct BlobCenter {
  double x = 0;
  double y = 0;
  double z = 0;  // the volumes only
};

using BlobCenters = std::array<BlobCenter, 5>;

// Whose paths and program time CenterPath follows.
enum class BlobPaths {
  PlaneGray,   // slots 0 to 3, tau = n / 1200
  PlaneColor,  // slots 1 to 3, tau = n / 30
  Volume,      // slots 0 to 4, tau = n; both volume programs
};

// The frame counter of the blob programs: 16 bits, so 32767 is followed by -32768.
inline int16_t NextFrameCount(int16_t n) { return static_cast<int16_t>(n + 1); }

// The program time made from the frame counter, stored as a double.
double BlobTime(BlobPaths paths, int16_t n);

// Writes the used slots from the program's path table at program time tau. Each coordinate is
// base + s A f(w tau + phi), formed in extended precision and stored as a double.
void CenterPath(BlobPaths paths, double tau, BlobCenters& centers);

// --- The raster: 400 x 400 samples, centre slots 0 to 3 ---
constexpr int kRasterSize = 400;
constexpr int kRasterCenters = 4;

// How a 2-D blob program puts its raster on the page. Every path gives the same pixels (and, in the
// coloured raster, the same carried components): PerSample calls ColorFromRGB and PlotPixel for
// each sample; Rows fills a row of page values and writes it with one PlotRow; WideRows is Rows
// eight samples at a time with 512-bit vectors, where the processor has them.
enum class RasterPath { PerSample, Rows, WideRows };

struct OffsetSquares2 {
  double dx[kRasterCenters][kRasterSize];  // (x - x_c)^2
  double dy[kRasterCenters][kRasterSize];  // (y - y_c)^2
};

// Fills the entries of centre slots first to last (inclusive) from the centres.
void FillOffsetSquares(const BlobCenters& centers, int first, int last, OffsetSquares2& table);

// The squared distance of raster sample (x, y) to centre c.
inline double SquaredDistance(const OffsetSquares2& t, int c, int x, int y) {
  return t.dy[c][y] + t.dx[c][x];
}

// The product of the squared distances to centres 0 to 3, each step stored as a double. The sums
// and products are double-precision: 160,000 samples a frame, and extended intermediates would
// change P by an ulp at most.
inline double DistanceProduct(const OffsetSquares2& t, int x, int y) {
  double p = 1.0;
  for (int c = 0; c < kRasterCenters; ++c) p = SquaredDistance(t, c, x, y) * p;
  return p;
}

// --- The volume: 40 x 40 x 40 voxels, centre slots 0 to 4 ---
constexpr int kVoxelSize = 40;
constexpr int kVolumeCenters = 5;

struct AxisSquares {
  double dx2 = 0;
  double dy2 = 0;
  double dz2 = 0;
};

struct OffsetSquares3 {
  AxisSquares d[kVolumeCenters][kVoxelSize];  // d[c][j]: ((j - x_c)^2, (j - y_c)^2, (j - z_c)^2)
};

void FillOffsetSquares(const BlobCenters& centers, OffsetSquares3& table);

// The squared distance of voxel (x, y, z) to centre c in extended precision, summed y, x, z.
inline long double ExtendedSquaredDistance(const OffsetSquares3& t, int c, int x, int y, int z) {
  return (static_cast<long double>(t.d[c][y].dy2) + t.d[c][x].dx2) + t.d[c][z].dz2;
}

inline double SquaredDistance(const OffsetSquares3& t, int c, int x, int y, int z) {
  return static_cast<double>(ExtendedSquaredDistance(t, c, x, y, z));
}

// The product of the squared distances to centres 0 to 4, each product taken in extended
// precision and stored as a double.
inline double DistanceProduct(const OffsetSquares3& t, int x, int y, int z) {
  double p = 1.0;
  for (int c = 0; c < kVolumeCenters; ++c) {
    p = static_cast<double>(ExtendedSquaredDistance(t, c, x, y, z) * p);
  }
  return p;
}

// --- The mappings ---

// 512 - P / 10^14, rounded to nearest (ties to even), clamped to 0..255: white near the centres,
// black however far the value falls below zero.
int GrayLevel(double p);

// The three colour components, carried from one sample to the next: a component whose product of
// distances is 0 is not recomputed and keeps the previous sample's value.
struct RatioColorState {
  double red = 0;
  double green = 0;
  double blue = 0;
};

constexpr double kPlaneColorGain = 1000000;
constexpr double kVolumeColorGain = 12000;

// d1, d2, d3: the squared distances to centres 1, 2 and 3; k the program's gain. Each component
// ends as a real from 0 to 255. Inline: the coloured raster runs it 160,000 times a frame.
inline void RatioColor(RatioColorState& c, double d1, double d2, double d3, double k) {
  const double p12 = d1 * d2, p23 = d2 * d3, p31 = d3 * d1;
  if (p12 != 0) c.red = k * d3 / p12;
  if (p23 != 0) c.green = k * d1 / p23;
  if (p31 != 0) c.blue = k * d2 / p31;
  c.red = c.red < 0 ? 0 : (c.red > 255 ? 255 : c.red);
  c.green = c.green < 0 ? 0 : (c.green > 255 ? 255 : c.green);
  c.blue = c.blue < 0 ? 0 : (c.blue > 255 ? 255 : c.blue);
}

// A component from 0 to 255 rounded to the nearest integer, ties to even (the processor's
// conversion under the default rounding mode, without a library call).
inline int RoundComponent(double v) { return _mm_cvtsd_si32(_mm_set_sd(v)); }

// The voxels drawn: 0.25 < P / 10^12 < 0.5, both strict.
bool ShellBand(double p);

// --- The two volume programs ---

// Voxel (x, y, z) stands at (x - 20, y - 20, z - 20) in both volumes.
constexpr double kVoxelShift = 20;

// The white cube around the scene: corner k at (+-40, +-40, +-40) by its bits 4, 2, 1, and its
// twelve edges in drawing order, from the first corner named to the second.
constexpr double kFrameCubeHalf = 40;
constexpr Vec3 FrameCubeCorner(int k) {
  return {(k & 4) ? kFrameCubeHalf : -kFrameCubeHalf, (k & 2) ? kFrameCubeHalf : -kFrameCubeHalf,
          (k & 1) ? kFrameCubeHalf : -kFrameCubeHalf};
}
constexpr int kFrameCubeEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                                        {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// The field state of a volume program.
struct BlobVolumeField {
  BlobCenters centers;
  int16_t n = 0;
  OffsetSquares3 table;
  RatioColorState colour;
};

// CenterPath with n and the offset tables, then every voxel z outermost, x innermost: RatioColor
// for all of them, and draw(x, y, z, colour) for those in the band. Returns how many were drawn.
template <class Draw>
int VoxelPass(BlobVolumeField& f, Draw&& draw) {
  CenterPath(BlobPaths::Volume, BlobTime(BlobPaths::Volume, f.n), f.centers);
  FillOffsetSquares(f.centers, f.table);
  int drawn = 0;
  for (int z = 0; z < kVoxelSize; ++z) {
    for (int y = 0; y < kVoxelSize; ++y) {
      for (int x = 0; x < kVoxelSize; ++x) {
        // Each squared distance once: the product takes it in extended precision, RatioColor as
        // a double.
        long double s[kVolumeCenters];
        double p = 1.0;
        for (int c = 0; c < kVolumeCenters; ++c) {
          s[c] = ExtendedSquaredDistance(f.table, c, x, y, z);
          p = static_cast<double>(s[c] * p);
        }
        RatioColor(f.colour, static_cast<double>(s[1]), static_cast<double>(s[2]),
                   static_cast<double>(s[3]), kVolumeColorGain);
        if (ShellBand(p)) {
          draw(x, y, z, f.colour);
          ++drawn;
        }
      }
    }
  }
  return drawn;
}
