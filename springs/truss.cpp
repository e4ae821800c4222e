/*
 * Keeps the truss tables. Nodes are appended at node_count and never removed. Link slots carry a
 * free flag, so AllocTrussLink can hand a slot out again, and it also advances link_end.
 * CreateLinkBetween uses NearestTrussNode, through Snaps, to decide which ends already exist
 * before calling AddTrussNode and AddTrussLink. BuildStartBridge relies on nodes being numbered in
 * the order they are added.
 */
#include "springs/truss.h"

#include "springs/vectors.h"

namespace truss {

namespace {

bool IsNode(const Truss& t, int32_t i) { return i >= 0 && i < t.node_count; }

bool AnyLinkSlotFree(const Truss& t) {
  // The scan covers every slot, not only those below link_end, because freed slots and never-used
  // slots both count as free.
  for (const TrussLink& link : t.links)
    if (link.free == 1) return true;
  return false;
}

bool Snaps(const Truss& t, double x, double y, int32_t& node) {
  double best;  // NearestTrussNode always sets it
  // node is set even when the click does not snap; callers use it only when this returns true.
  node = NearestTrussNode(t, x, y, best);
  return best < kSnapReach2;
}

}  // namespace

void ResetTruss(Truss& t) {
  t.nodes.fill(TrussNode{});
  t.node_count = 0;
  t.links.fill(TrussLink{});
  t.link_end = 0;
}

int32_t AllocTrussLink(Truss& t) {
  // The scan starts at slot 0, so a freed slot is reused before any slot above link_end; link_end
  // only ever grows.
  for (int32_t i = 0; i < kLinkSlots; ++i) {
    if (t.links[i].free == 1) {
      t.links[i].free = 0;
      if (i >= t.link_end) t.link_end = i + 1;
      return i;
    }
  }
  return -1;
}

int32_t NearestTrussNode(const Truss& t, double x, double y, double& best) {
  best = kFarAway2;
  int32_t nearest = -1;
  for (int32_t i = 0; i < t.node_count; ++i) {
    const long double dx = static_cast<long double>(x) - t.nodes[i].x;
    const long double dy = static_cast<long double>(y) - t.nodes[i].y;
    // The distance is compared in long double but stored in best as a double.
    const long double d2 = dx * dx + dy * dy;
    if (d2 < best) {
      best = static_cast<double>(d2);
      nearest = i;
    }
  }
  return nearest;
}

int32_t AddTrussNode(Truss& t, double x, double y) {
  if (t.node_count >= kNodeSlots) return -1;
  TrussNode& n = t.nodes[t.node_count];
  n = TrussNode{};
  n.x = n.old_x = x;
  n.y = n.old_y = y;
  // Post-increment returns the old count, which is the new node's index.
  return t.node_count++;
}

void AddTrussLink(Truss& t, int32_t a, int32_t b) {
  if (!IsNode(t, a) || !IsNode(t, b)) return;
  const int32_t slot = AllocTrussLink(t);
  if (slot < 0) return;
  TrussLink& link = t.links[slot];
  link.a = a;
  link.b = b;
  link.rest = VectorDistance(MakeVector(t.nodes[a].x, t.nodes[a].y),
                             MakeVector(t.nodes[b].x, t.nodes[b].y));
  link.strain = 0;
}

void CreateLinkBetween(Truss& t, double x1, double y1, double x2, double y2) {
  int32_t p = -1, q = -1;
  const bool firstSnaps = Snaps(t, x1, y1, p);
  // The second click is tested only when the first one snaps, because a first click that does not
  // snap always makes two new nodes.
  const bool secondSnaps = firstSnaps && Snaps(t, x2, y2, q);
  // Refused whole rather than half made: the link needs a slot and its new ends need node slots.
  const int32_t newNodes = firstSnaps ? (secondSnaps ? 0 : 1) : 2;
  // For example, when neither click snaps, two nodes are needed, so node_count may be at most
  // 1998.
  if (!AnyLinkSlotFree(t) || t.node_count > kNodeSlots - newNodes) return;
  if (firstSnaps) {
    AddTrussLink(t, p, secondSnaps ? q : AddTrussNode(t, x2, y2));
    return;
  }
  const int32_t a = AddTrussNode(t, x1, y1);
  const int32_t b = AddTrussNode(t, x2, y2);
  AddTrussLink(t, a, b);
}

void BuildStartBridge(Truss& t, int maxX, int maxY) {
  int32_t cells = kMaxCells;
  // For example, maxX 639: 256 × 40 exceeds 599, so cells = 624 / 40 = 15, and x0 = 319.5 - 300 =
  // 19.5.
  if (cells * kCellSize > maxX - kCellSize) cells = (maxX - 15) / static_cast<int32_t>(kCellSize);
  const double x0 = static_cast<double>(maxX / 2.0L - cells * kCellSize / 2);
  const double y0 = static_cast<double>(maxY / 2.0L);
  AddTrussNode(t, x0, y0);
  AddTrussNode(t, x0, y0 + kCellSize);
  // Each column adds a top node and then a bottom node, so top is even and bottom is odd. top - 2
  // and bottom - 2 are therefore the previous column's pair.
  for (int32_t i = 1; i <= cells; ++i) {
    const int32_t top = AddTrussNode(t, static_cast<double>(x0 + kCellSize * i), y0);
    const int32_t bottom = AddTrussNode(t, static_cast<double>(x0 + kCellSize * i), y0 + kCellSize);
    AddTrussLink(t, top - 2, top);
    AddTrussLink(t, bottom - 2, bottom);
    AddTrussLink(t, top, bottom);
    AddTrussLink(t, top - 2, bottom);
  }
}

}  // namespace truss
