// The box-body physics shared by box_bodies_3d and box_bodies_2d: one body of 3-D mass points
// joined by links, built from one of five presets, moved by Verlet integration with gravity inside
// the closed box [-5, 5] on every axis. World y grows downwards: gravity acts along +y and the
// floor is the wall y = 5. A wall stops a point and brakes its sliding along it; one
// square-root-free relaxation pass a step keeps the links near their rest lengths.
#pragma once

#include <array>
#include <cstdint>

constexpr int32_t kBoxPointSlots = 201;
constexpr int32_t kBoxLinkSlots = 1001;
constexpr int32_t kBoxPresets = 5;
constexpr double kBoxHalf = 5;  // the box is [-5, 5] on every axis
// The step's constants, used in extended precision as the step computes.
constexpr long double kBoxGravity = 0.00004L;  // world units per step squared, along +y
constexpr long double WallFriction = 0.22L;    // sliding cut each step a point touches a wall
constexpr long double kBoxLinkReach = 1.45L;   // pairs at most this many spacings apart are linked
constexpr double kBoxDrawScale = 40;           // pixels (or 3-D view units) per world unit

struct BoxPoint {
  double x = 0, y = 0, z = 0;           // current position
  double oldX = 0, oldY = 0, oldZ = 0;  // position one step earlier
};

struct BoxLink {
  int32_t a = 0;      // the later point in point order
  int32_t b = 0;      // the earlier one
  double restSq = 0;  // squared distance of the two points when the link was made
};

// The tables are filled with zero bytes once at program start and never cleared again: a new build
// overwrites the first records and the counts.
struct BoxBody {
  std::array<BoxPoint, kBoxPointSlots> points;
  int32_t pointCount = 0;
  std::array<BoxLink, kBoxLinkSlots> links;
  int32_t linkCount = 0;
  int32_t preset = 0;  // 0 to 4: the body built last
};

// Zero tables, preset 0: the state before the first build.
void ClearBoxBody(BoxBody& body);

// Builds the next preset, (preset + 1) mod 5, so the first body built is preset 1: its points at
// rest (old = position), then its links.
void BoxPreset(BoxBody& body);
// Preset 0: 30 points on a golden spiral over the unit sphere, poles on the z axis.
void FibonacciSphere(BoxBody& body);
// Presets 1 to 4: the sites of a 6 x 6 x 6 lattice of spacing 0.5 that pass the preset's test,
// standing on the floor.
void LatticeBody(BoxBody& body, int32_t preset);
// Links every pair of points at most 1.45 spacings apart, later point first, while the link count
// is at most 1000; further pairs are dropped.
void BuildBoxLinks(BoxBody& body, double spacing);

// One Verlet step of every point with gravity, the wall clamp and wall friction, then one pass over
// the links.
void BoxStep(BoxBody& body);
// The wall rule of one point: n is the clamped new position; for each wall it touches (tested x,
// y, z in turn) the position that becomes old moves 22 % of the way toward n along that wall.
void BoxWalls(BoxPoint& p, double nx, double ny, double nz);
// Moves both ends along their difference d = b - a by f = restSq / (|d|^2 + restSq) - 0.5:
// apart when compressed, together when stretched, not at all at the rest length.
void SqrtFreeLink(BoxPoint& a, BoxPoint& b, double restSq);
// Moves one random point the given share of the way toward (0.05, 0, 0); only the position moves,
// so the point takes up the velocity of that jump.
void SpacePull(BoxBody& body, double factor);
