// The wave sheet: a grid of 15 x 13 nodes, (i, j) for i = -7..7 and j = -6..6, each moved from its
// rest point (i, j, 6) by three sums of sines of its grid coordinates and the time. Nothing is
// simulated: every frame works out every node from the time alone, which advances by 0.01 a frame.
// Shared by the OpenGL view and the software wireframe.
#pragma once

#include <array>
#include <cstdint>

constexpr int32_t kSheetHalfColumns = 7;  // i = -7..7
constexpr int32_t kSheetHalfRows = 6;     // j = -6..6
constexpr int32_t kSheetColumns = 2 * kSheetHalfColumns + 1;
constexpr int32_t kSheetRows = 2 * kSheetHalfRows + 1;
constexpr double kSheetRestZ = 6;
constexpr double kSheetTimeStep = 0.01;

// The displacement of one node from its rest point.
struct SheetNode {
  double dx = 0;
  double dy = 0;
  double dz = 0;
};

// One record for every node (i, j), addressed by the pair.
struct SheetNodes {
  std::array<SheetNode, kSheetColumns * kSheetRows> node;
  SheetNode& At(int32_t i, int32_t j) {
    return node[(j + kSheetHalfRows) * kSheetColumns + i + kSheetHalfColumns];
  }
  const SheetNode& At(int32_t i, int32_t j) const {
    return node[(j + kSheetHalfRows) * kSheetColumns + i + kSheetHalfColumns];
  }
};

// Each component lies between -3 and 3; at t = 0 node (-i, -j) moves opposite to node (i, j).
SheetNode SheetDisplacement(int32_t i, int32_t j, double t);

// Every node := scale x SheetDisplacement(i, j, t), rows j = -6..6 outer, columns i = -7..7 inner.
void FillSheetNodes(SheetNodes& nodes, double t, double scale);
