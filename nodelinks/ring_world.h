// ring_world: a random ring of points joined by links, dropped into a fixed world of seven walls
// (the window's border, a shelf, a ramp and a post). Points cling to the walls they hit; links keep
// the ring's shape by a rigid or a soft law (Space). Any mouse button drags the point nearest to
// the press, the arrows kick point 0, Enter drops a new ring, Esc ends.
#pragma once

#include <array>
#include <cstdint>

#include "nodelinks/segment_crossing.h"

namespace ring_world {

inline constexpr int32_t kPointSlots = 101;
inline constexpr int32_t kLinkSlots = 501;
inline constexpr int32_t kWallCount = 7;
inline constexpr double kGravity = 0.003;
inline constexpr double kRigidFactor = 0.02;
inline constexpr int kPauseMs = 4;

// World coordinates: pixels relative to the window centre, y down.
struct RingPoint {
  double x = 0;
  double y = 0;
  double old_x = 0;
  double old_y = 0;
};

struct RingLink {
  int32_t a = 0;
  int32_t b = 0;
  double rest = 0;  // pixels
};

struct State {
  std::array<RingPoint, kPointSlots> points{};
  std::array<RingLink, kLinkSlots> links{};
  int32_t point_count = 0;
  int32_t link_count = 0;
  std::array<WallSegment, kWallCount> walls{};  // WorldSegments, in the order they are tested
  WallBox box;                                  // the border's closed box: no point ever leaves it
  uint8_t link_law = 1;                         // LinkLaw: 1 rigid, 0 soft
  int32_t dragged_point = 0;                    // DraggedPoint: changed only by a press
  int32_t prev_buttons = 0;
  double rigid = kRigidFactor;
  int32_t hw = 0;  // WindowMaxX div 2
  int32_t hh = 0;  // WindowMaxY div 2
  int32_t page = 0;
  int key = 0;  // the key code of the last frame, 0 when none
};

// The seven walls for half-sizes hw and hh: top, bottom, left and right borders, shelf, ramp down
// to the bottom right corner, and the post under the shelf's left end.
std::array<WallSegment, kWallCount> WorldSegments(int32_t hw, int32_t hh);

// The ring from point 0 and link 0 (positions only): n points on the circle of radius R about
// (cx, cy), a centre point n when spoke_roll > 10; rim links (i, i + 1 mod n), then for each i a
// chord (i, i + step mod n) when step > 1 followed by a spoke (i, n) when spoke_roll > 10. Each
// link's rest is the distance of its ends.
void BuildRing(State& s, int n, int step, int spoke_roll, double cx, double cy, double R);

// Empty tables, the rigid factor, the four draws (n, spoke_roll, R, step) and the ring at rest in
// the middle of the window.
void NewRing(State& s);

// One pass of the link law over every link in index order.
void LinkLawPass(State& s);

void Setup(State& s);
// One frame; false once Esc has been read.
bool Frame(State& s);

}  // namespace ring_world

void RingWorld();
