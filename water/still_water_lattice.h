// The still-water lattice: a square grid of nodes joined by springs to every node within two grid
// steps, relaxed in passes with friction and pushed or pulled by the mouse. A push spreads like a
// ripple on still water and dies away. Border nodes never move.
#pragma once

#include <array>

namespace still_water {

constexpr int kLatticeCapacity = 101;  // columns and rows at most
constexpr double kSpringConstant = 1e-6;
constexpr double kVelocityKept = 0.999;
constexpr int kPassesPerFrame = 10;
constexpr double kPushReachSq = 3.0;  // squared grid distance from the pointer
constexpr double kPushStep = 0.5;     // times 5 per frame: 2.5 lattice pixels

struct LatticeNode {
  double x = 0, y = 0;    // position in lattice pixels
  double vx = 0, vy = 0;  // velocity in lattice pixels per pass
};

// Node (i, j) is column i, row j; nx columns and ny rows in use. The nodes' four fields are kept
// in four planes indexed [row j][column i], so a row's nodes lie side by side and a pass runs
// along a row several nodes at a time.
struct Lattice {
  using Plane = std::array<std::array<double, kLatticeCapacity>, kLatticeCapacity>;
  Plane x, y, vx, vy;
  int nx = 0;
  int ny = 0;
  double right = 0;   // R: the edge clamps' right limit
  double bottom = 0;  // B: their bottom limit
  // Rest length of the spring between nodes |column offset| and |row offset| apart (0..2 each).
  std::array<std::array<double, 3>, 3> rest{};
};

inline LatticeNode NodeAt(const Lattice& l, int i, int j) {
  return {l.x[j][i], l.y[j][i], l.vx[j][i], l.vy[j][i]};
}

// nx x ny nodes at (step i, step j) at rest, the rest lengths for the step, limits R and B.
void StartLattice(Lattice& lattice, int nx, int ny, double step, double right, double bottom);

// One relaxation pass: springs (each interior node pushes or pulls its neighbours within two
// steps), integration of the interior nodes with friction, then the edge clamps.
void LatticePass(Lattice& lattice);

// Moves the interior nodes whose grid place is near the pointer 2.5 lattice pixels away from it
// (left button alone) or toward it (right button alone).
void LatticePushPull(Lattice& lattice, int mouseX, int mouseY, int buttons);

// One frame of the water: kPassesPerFrame relaxation passes, then the push or pull of the pointer
// read before them.
void LatticeFrame(Lattice& lattice, int mouseX, int mouseY, int buttons);

// The interior nodes as red filled circles of the radius: a node at (x, y) lattice pixels is drawn
// at (x WindowMaxX / spanX, y WindowMaxY / spanY), rounded.
void DrawLatticeDots(const Lattice& lattice, int spanX, int spanY, int radius);

}  // namespace still_water
