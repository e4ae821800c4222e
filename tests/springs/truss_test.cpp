// The truss tables: link slots, the nearest node, two-click link creation with snapping, full
// tables and the start bridge.
#include "springs/truss.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/springs/truss_support.h"

using namespace truss;

namespace {

// The truss lives on the heap behind owned, and t refers to it; SetUp resets it so every test
// starts from empty node and link tables.
class TrussTest : public testing::Test {
 protected:
  void SetUp() override { ResetTruss(t); }
  std::unique_ptr<Truss> owned = std::make_unique<Truss>();
  Truss& t = *owned;
};

// On a 799 by 599 window the bridge is 20 columns of a top and a bottom node, 40 apart across and
// down, starting at x 19.5. Its 19 cells give four links each, 76 in all.
TEST_F(TrussTest, StartBridgeIsALadderOfNineteenCellsInSlotOrder) {
  BuildStartBridge(t, 799, 599);
  ASSERT_EQ(t.node_count, 40);
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    const TrussNode& top = t.nodes[2 * i];
    const TrussNode& bottom = t.nodes[2 * i + 1];
    EXPECT_EQ(top.x, 19.5 + 40 * i);
    EXPECT_EQ(top.y, 299.5);
    EXPECT_EQ(bottom.x, 19.5 + 40 * i);
    EXPECT_EQ(bottom.y, 339.5);
    for (const TrussNode* n : {&top, &bottom}) {
      EXPECT_EQ(n->old_x, n->x);
      EXPECT_EQ(n->old_y, n->y);
      EXPECT_EQ(n->load_y, 0);
    }
  }
  ASSERT_EQ(UsedLinks(t), 76);
  // The diagonal spans one 40 by 40 cell: sqrt(40^2 + 40^2) = sqrt(3200), about 56.57.
  const double diagonal = std::sqrt(3200.0);
  for (int i = 1; i <= 19; ++i) {
    SCOPED_TRACE(i);
    const struct {
      int a, b;
      double rest;
    } expected[] = {{2 * i - 2, 2 * i, 40},             // top chord
                    {2 * i - 1, 2 * i + 1, 40},         // bottom chord
                    {2 * i, 2 * i + 1, 40},             // vertical on the cell's right
                    {2 * i - 2, 2 * i + 1, diagonal}};  // top left to bottom right
    for (int k = 0; k < 4; ++k) {
      // Cell i takes slots 4(i - 1) to 4(i - 1) + 3; cell 3, for instance, has slots 8 to 11, and
      // its diagonal in slot 11 runs from node 4 to node 7.
      const TrussLink& l = t.links[4 * (i - 1) + k];
      EXPECT_EQ(l.free, 0);
      EXPECT_EQ(l.a, expected[k].a);
      EXPECT_EQ(l.b, expected[k].b);
      EXPECT_DOUBLE_EQ(l.rest, expected[k].rest);
      EXPECT_EQ(l.strain, 0);
    }
  }
  // The next slot handed out is 76, so the bridge filled slots 0 to 75 with no gaps.
  EXPECT_EQ(AllocTrussLink(t), 76);
}

TEST_F(TrussTest, LinkSlotsAreTakenLowestFirstUntilTheTableIsFull) {
  for (int i = 0; i < kLinkSlots; ++i) ASSERT_EQ(AllocTrussLink(t), i);
  EXPECT_EQ(AllocTrussLink(t), -1);
  EXPECT_EQ(UsedLinks(t), kLinkSlots);
  // Freeing 1500 before 7 still yields 7 first: the lowest free slot wins, not the most recently
  // freed one.
  t.links[1500].free = 1;
  t.links[7].free = 1;
  EXPECT_EQ(AllocTrussLink(t), 7);
  EXPECT_EQ(AllocTrussLink(t), 1500);
  EXPECT_EQ(AllocTrussLink(t), -1);
}

TEST_F(TrussTest, NearestNodeTakesTheLowestIndexOnTies) {
  // best is an output, the squared distance. With no nodes the index is -1 and best is 1e32; from
  // the origin, node 2 at (3, 4) gives 25.
  double best = 0;
  EXPECT_EQ(NearestTrussNode(t, 5, 5, best), -1);
  EXPECT_EQ(best, 1e32);
  AddTrussNode(t, 10, 0);
  AddTrussNode(t, 0, 10);  // as far from the origin as node 0
  AddTrussNode(t, 3, 4);
  EXPECT_EQ(NearestTrussNode(t, 0, 0, best), 2);
  EXPECT_EQ(best, 25);
  EXPECT_EQ(NearestTrussNode(t, -1, -1, best), 2);
  EXPECT_EQ(NearestTrussNode(t, 5, 5, best), 2);
  // From (20, 20), nodes 0 and 1 are both 10^2 + 20^2 = 500 away and node 2 is 17^2 + 16^2 = 545,
  // so the tie goes to index 0.
  EXPECT_EQ(NearestTrussNode(t, 20, 20, best), 0) << "two equally far: the lower index";
  EXPECT_EQ(best, 500);
}

// Snapping needs strictly less than 10 pixels: (106, 92) is 6 and 8 from node 0, exactly 10, so it
// makes a new node. Once the first click is new, the second is new too.
TEST_F(TrussTest, ClickPairsSnapCloserThanTenPixels) {
  struct Case {
    const char* name;
    double x1, y1, x2, y2;
    int nodes;  // node count after the pair
    int a, b;   // the link's ends
  };
  // Node 0 at (100, 100), node 1 at (200, 100).
  const Case cases[] = {
      {"both snap: a joint", 103, 104, 200, 109.9, 2, 0, 1},
      {"second exactly 10 away: new end", 100, 100, 206, 108, 3, 0, 2},
      {"second far: new end", 100, 100, 300, 300, 3, 0, 2},
      {"first exactly 10 away: two new nodes though the second is on node 1", 106, 92, 200, 100, 4,
       2, 3},
      {"first far, second near node 0: still two new nodes", 400, 400, 101, 100, 4, 2, 3},
      {"same node twice: a link to itself", 101, 101, 99, 99, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetTruss(t);
    AddTrussNode(t, 100, 100);
    AddTrussNode(t, 200, 100);
    CreateLinkBetween(t, c.x1, c.y1, c.x2, c.y2);
    ASSERT_EQ(t.node_count, c.nodes);
    ASSERT_EQ(UsedLinks(t), 1);
    const TrussLink& l = t.links[0];
    EXPECT_EQ(l.a, c.a);
    EXPECT_EQ(l.b, c.b);
    EXPECT_EQ(l.strain, 0);
    const TrussNode &a = t.nodes[l.a], &b = t.nodes[l.b];
    // Rest is measured between the ends as they stand when the link is made; a self link gets 0.
    EXPECT_EQ(l.rest, std::hypot(a.x - b.x, a.y - b.y));
    if (c.nodes == 4) {  // the new nodes sit on the clicks, at rest
      EXPECT_EQ(a.x, c.x1);
      EXPECT_EQ(a.y, c.y1);
      EXPECT_EQ(b.x, c.x2);
      EXPECT_EQ(b.y, c.y2);
    }
    // The last new node sits on the second click with its old position equal to it, so it starts
    // with no velocity.
    if (c.nodes >= 3) {
      const TrussNode& last = t.nodes[c.nodes - 1];
      EXPECT_EQ(last.x, c.x2);
      EXPECT_EQ(last.old_x, c.x2);
      EXPECT_EQ(last.old_y, c.y2);
    }
  }
  EXPECT_EQ(t.links[0].rest, 0) << "the self link of the last case";
}

// Two links may join the same pair, in either direction.
TEST_F(TrussTest, TwoLinksMayJoinOnePairAndAReusedSlotStartsUnstrained) {
  AddTrussNode(t, 100, 100);
  AddTrussNode(t, 200, 100);
  CreateLinkBetween(t, 100, 100, 200, 100);
  CreateLinkBetween(t, 200, 100, 100, 100);
  EXPECT_EQ(t.links[1].a, 1);
  EXPECT_EQ(t.links[1].b, 0);
  // The slot is freed with strain 25 and node 1 is moved to 300, so reuse must clear the strain
  // and measure a rest of 200 from the current positions.
  t.links[0].strain = 25;
  t.links[0].free = 1;  // broken
  t.nodes[1].x = 300;
  CreateLinkBetween(t, 100, 100, 300, 100);
  EXPECT_EQ(t.links[0].free, 0);
  EXPECT_EQ(t.links[0].strain, 0);
  EXPECT_EQ(t.links[0].rest, 200);
  EXPECT_EQ(UsedLinks(t), 2);
}

// Full tables refuse the pair of clicks whole: no node without its link, nothing written past a
// table's end.
TEST_F(TrussTest, FullTablesRefuseTheClickPair) {
  // With no link slot left, neither pair may add a node, since its link could not be stored.
  for (int i = 0; i < kLinkSlots; ++i) AllocTrussLink(t);
  AddTrussNode(t, 100, 100);
  CreateLinkBetween(t, 300, 300, 400, 400);
  CreateLinkBetween(t, 100, 100, 400, 400);
  EXPECT_EQ(t.node_count, 1);

  ResetTruss(t);
  // This leaves exactly one node slot. A pair needing two new nodes is refused whole, while a
  // joint plus one new node fits.
  for (int i = 0; i < kNodeSlots - 1; ++i) AddTrussNode(t, 700, 500);
  CreateLinkBetween(t, 100, 100, 200, 200);  // would need two nodes: one slot left
  EXPECT_EQ(t.node_count, kNodeSlots - 1);
  EXPECT_EQ(UsedLinks(t), 0);
  CreateLinkBetween(t, 700, 500, 200, 200);  // one new node: fits
  EXPECT_EQ(t.node_count, kNodeSlots);
  EXPECT_EQ(t.links[0].b, kNodeSlots - 1);
  CreateLinkBetween(t, 200, 200, 300, 300);  // a new end: no slot left
  EXPECT_EQ(t.node_count, kNodeSlots);
  EXPECT_EQ(UsedLinks(t), 1);
  CreateLinkBetween(t, 200, 200, 700, 500);  // joints still fit
  EXPECT_EQ(UsedLinks(t), 2);
  EXPECT_EQ(AddTrussNode(t, 1, 1), -1);
  EXPECT_EQ(t.node_count, kNodeSlots);
}

}  // namespace
