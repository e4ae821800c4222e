// The truss of the truss builder: a table of nodes filled from 0 upwards and never emptied, a table
// of links whose slots are freed when a link breaks and taken again lowest first, the routines that
// add nodes and links, the two-click link creation that snaps to nearby nodes, and the ladder
// bridge that stands in the window at start. Positions are window pixels, y downwards.
#pragma once

#include <array>
#include <cstdint>

namespace truss {

constexpr int32_t kNodeSlots = 2000;
constexpr int32_t kLinkSlots = 2000;
// A click snaps to a node whose squared distance is below this: closer than 10 pixels.
constexpr double kSnapReach2 = 100;
// NearestTrussNode's starting best, left as it is when there are no nodes.
constexpr double kFarAway2 = 1e32;

constexpr double kCellSize = 40;
constexpr int32_t kMaxCells = 256;

struct TrussNode {
  double x = 0, y = 0;
  double old_x = 0, old_y = 0;    // position before the last step
  double load_x = 0, load_y = 0;  // external load of the step
  double vel_x = 0, vel_y = 0;    // working velocity of the damped step
};

struct TrussLink {
  uint8_t free = 1;  // 1 = slot free, 0 = slot holds a link
  int32_t a = 0, b = 0;
  double rest = 0;    // the distance of the two nodes when the link was made
  double strain = 0;  // remembered strain; positive compressed, negative stretched
};

struct Truss {
  std::array<TrussNode, kNodeSlots> nodes{};
  int32_t node_count = 0;
  std::array<TrussLink, kLinkSlots> links{};
  // One past the highest slot ever taken: every slot from here up is free, so the passes over the
  // links stop here instead of reading the whole table. AllocTrussLink keeps it.
  int32_t link_end = 0;
};

// Every node slot zeroed, no nodes, every link slot free with ends 0, rest 0 and strain 0.
void ResetTruss(Truss& t);

// The lowest free link slot, now marked in use; -1, changing nothing, when every slot is in use.
int32_t AllocTrussLink(Truss& t);

// The node nearest (x, y) by squared distance, lowest index on ties, with that squared distance in
// best; -1 with best 1e32 when there are no nodes.
int32_t NearestTrussNode(const Truss& t, double x, double y, double& best);

// A new node at rest at (x, y), its load and velocity zero; its index. -1, writing nothing, when
// the node table is full.
int32_t AddTrussNode(Truss& t, double x, double y);

// A link from a to b in the lowest free slot, resting at the nodes' current distance, strain 0.
// Does nothing when no slot is free or an end is not a node.
void AddTrussLink(Truss& t, int32_t a, int32_t b);

// One link for a pair of clicks at (x1, y1) and (x2, y2). A first click that snaps to node P links
// P to the node the second click snaps to, or to a new node at the second click. A first click
// that does not snap makes two new nodes at the clicks, whether or not the second is near a node.
// When the tables cannot take the link and the nodes it needs, the pair of clicks does nothing.
void CreateLinkBetween(Truss& t, double x1, double y1, double x2, double y2);

// The ladder bridge across the middle of a window whose last pixel column and row are maxX and
// maxY: 40-pixel square cells, as many as fit, each with a top and a bottom chord, a vertical on
// its right and a diagonal from its top left to its bottom right.
void BuildStartBridge(Truss& t, int maxX, int maxY);

}  // namespace truss
