// EditorSubStep on small scenes whose results are worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "nodelinks/editor_scene.h"

namespace nle = node_link_editor;

namespace {

nle::EditorNode Node(double x, double y, double mobility, int32_t kind = nle::Normal) {
  nle::EditorNode n;
  n.kind = kind;
  n.x = n.old_x = x;
  n.y = n.old_y = y;
  n.mobility = mobility;
  n.spin_step = nle::kNewSpinStep;
  return n;
}

nle::Scene MakeScene(std::initializer_list<nle::EditorNode> nodes,
                     std::initializer_list<nle::EditorLink> links, bool paused) {
  nle::Scene s;
  nle::ResetScene(s);
  for (const auto& n : nodes) s.nodes[s.node_count++] = n;
  for (const auto& l : links) s.links[s.link_count++] = l;
  s.paused = paused ? 1 : 0;
  return s;
}

TEST(EditorSubStep, GravityAddsOne256thPerSubStepToAFreeNode) {
  nle::Scene s = MakeScene({Node(100, 100, 1), Node(200, 100, 0)}, {}, false);
  const double expected[] = {100 + 1.0 / 256, 100 + 3.0 / 256, 100 + 6.0 / 256};
  for (double y : expected) {
    nle::EditorSubStep(s);
    EXPECT_DOUBLE_EQ(s.nodes[0].y, y);
    EXPECT_EQ(s.nodes[0].x, 100);
    EXPECT_EQ(s.nodes[1].y, 100) << "a pinned node has no weight to fall with";
  }
  s.gravity = 0;
  const double vy = s.nodes[0].y - s.nodes[0].old_y;
  nle::EditorSubStep(s);
  EXPECT_DOUBLE_EQ(s.nodes[0].y - s.nodes[0].old_y, vy)
      << "without gravity the fall keeps its speed";
}

TEST(EditorSubStep, PausedSceneNeitherFallsNorKeepsVelocity) {
  nle::Scene s = MakeScene({Node(100, 100, 1)}, {}, true);
  s.nodes[0].old_x = 90;  // a velocity of 10 to the right
  nle::EditorSubStep(s);
  EXPECT_EQ(s.nodes[0].x, 100);
  EXPECT_EQ(s.nodes[0].y, 100);
  EXPECT_EQ(s.nodes[0].old_x, 100) << "old becomes the position while paused";
}

TEST(EditorSubStep, WallFrictionCutsMotionAlongTheWallTheNodeTouches) {
  struct Case {
    const char* name;
    double x, y, old_x, old_y;  // pinned nodes, so gravity plays no part
    double want_x, want_y;
  };
  const Case cases[] = {
      {"floor", 100, 764, 98, 764, 102 + (100 - 102) * 0.015, 764},
      {"through the floor", 100, 763, 98, 761, 102 + (100 - 102) * 0.015, 764},
      {"right wall", 1020, 200, 1020, 198, 1020, 202 + (200 - 202) * 0.015},
      {"left wall", 3, 200, 3, 202, 3, 198 + (200 - 198) * 0.015},
      {"ceiling", 100, 3, 101, 3, 99 + (100 - 99) * 0.015, 3},
      {"just off the floor", 100, 763.5, 98, 763.5, 102, 763.5},
      // Into the corner: the side wall's cut moves y off the floor, so the floor's cut is skipped.
      {"bottom-left corner", 4, 763, 5, 762, 3, 764 + (763 - 764) * 0.015},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nle::EditorNode n = Node(c.x, c.y, 0);
    n.old_x = c.old_x;
    n.old_y = c.old_y;
    nle::Scene s = MakeScene({n}, {}, false);
    nle::EditorSubStep(s);
    EXPECT_DOUBLE_EQ(s.nodes[0].x, c.want_x);
    EXPECT_DOUBLE_EQ(s.nodes[0].y, c.want_y);
    EXPECT_EQ(s.nodes[0].old_x, c.x);
    EXPECT_EQ(s.nodes[0].old_y, c.y);
  }
}

TEST(EditorSubStep, LinkCorrectionIsSharedByMobility) {
  struct Case {
    double ma, mb, want_ax, want_bx;
  };
  // Ends 4 apart, rest 10: c = (10 - 4) / 4 = 1.5, so the ends move 6 in all, shared by weight.
  const Case cases[] = {
      {1, 1, 97, 107}, {0, 1, 100, 110}, {1, 0, 94, 104}, {3, 1, 95.5, 105.5}, {0, 0, 100, 104},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mobilities " << c.ma << ", " << c.mb);
    nle::Scene s =
        MakeScene({Node(100, 100, c.ma, nle::PassThrough), Node(104, 100, c.mb, nle::PassThrough)},
                  {{10, 0, 1}}, true);
    nle::EditorSubStep(s);
    EXPECT_DOUBLE_EQ(s.nodes[0].x, c.want_ax);
    EXPECT_DOUBLE_EQ(s.nodes[1].x, c.want_bx);
    EXPECT_EQ(s.nodes[0].y, 100);
  }
}

TEST(EditorSubStep, RotorTurnsItsLinkBySpinStepWhatEverEndItIs) {
  struct Case {
    int rotor_end;  // 0: the rotor is end a, 1: end b
    int32_t spin_dir;
  };
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{0, -1}, Case{1, -1}}) {
    SCOPED_TRACE(testing::Message() << "rotor end " << c.rotor_end << ", dir " << c.spin_dir);
    nle::EditorNode rotor = Node(500, 400, 0, nle::Rotor);
    rotor.spin_dir = c.spin_dir;
    const nle::EditorNode other = Node(510, 400, 0);  // pinned: the rotor moves it all the same
    nle::Scene s = c.rotor_end == 0 ? MakeScene({rotor, other}, {{10, 0, 1}}, false)
                                    : MakeScene({other, rotor}, {{10, 0, 1}}, false);
    s.gravity = 0;
    nle::EditorSubStep(s);
    const nle::EditorNode& o = s.nodes[1 - c.rotor_end];
    EXPECT_DOUBLE_EQ(o.x, 500 + 10 * std::cos(c.spin_dir * 1e-5));
    EXPECT_DOUBLE_EQ(o.y, 400 + 10 * std::sin(c.spin_dir * 1e-5)) << "positive turns clockwise";
    EXPECT_EQ(o.old_x, 510) << "the turn becomes the other end's velocity";
    EXPECT_EQ(s.nodes[c.rotor_end].x, 500);
  }
  // Paused, the rotor does not turn.
  nle::EditorNode rotor = Node(500, 400, 0, nle::Rotor);
  rotor.spin_dir = 1;
  nle::Scene s = MakeScene({rotor, Node(510, 400, 0)}, {{10, 0, 1}}, true);
  nle::EditorSubStep(s);
  EXPECT_EQ(s.nodes[1].x, 510);
  EXPECT_EQ(s.nodes[1].y, 400);

  // Two rotors: end a drives with its own direction, and b is placed.
  nle::EditorNode b_rotor = Node(510, 400, 0, nle::Rotor);
  b_rotor.spin_dir = -1;
  s = MakeScene({rotor, b_rotor}, {{10, 0, 1}}, false);
  s.gravity = 0;
  nle::EditorSubStep(s);
  EXPECT_EQ(s.nodes[0].x, 500);
  EXPECT_DOUBLE_EQ(s.nodes[1].y, 400 + 10 * std::sin(1e-5));
}

TEST(EditorSubStep, RotorOnASelfLinkJumpsUpByRest) {
  nle::EditorNode rotor = Node(500, 400, 1, nle::Rotor);
  rotor.spin_dir = 1;
  nle::Scene s = MakeScene({rotor}, {{10, 0, 0}}, false);
  s.gravity = 0;
  nle::EditorSubStep(s);
  const double angle = 1.5 * std::numbers::pi + 1e-5;  // the zero vector's angle plus one step
  EXPECT_NEAR(s.nodes[0].x, 500 + 10 * std::cos(angle), 1e-9);
  EXPECT_NEAR(s.nodes[0].y, 390, 1e-8);
}

TEST(EditorSubStep, NormalNodesSeparateToSixPixels) {
  struct Case {
    double mi, mj;
    int32_t kind_j;
    double xj;  // node i at x = 100
    double want_i, want_j;
  };
  const Case cases[] = {
      {1, 1, nle::Normal, 104, 99, 105},
      {0, 1, nle::Normal, 104, 100, 106},
      {0, 0, nle::Normal, 104, 100, 104},
      {1, 1, nle::PassThrough, 104, 100, 104},
      {1, 1, nle::Rotor, 104, 100, 104},
      {1, 1, nle::Normal, 100, 100, 100},  // coincident: no direction to push along
      {1, 1, nle::Normal, 106, 100, 106},  // exactly 6 apart: touching, not overlapping
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mobilities " << c.mi << ", " << c.mj << ", kind "
                                    << c.kind_j << ", x " << c.xj);
    nle::Scene s = MakeScene({Node(100, 100, c.mi), Node(c.xj, 100, c.mj, c.kind_j)}, {}, true);
    nle::EditorSubStep(s);
    EXPECT_DOUBLE_EQ(s.nodes[0].x, c.want_i);
    EXPECT_DOUBLE_EQ(s.nodes[1].x, c.want_j);
  }
}

TEST(EditorSubStep, NodeIsPushedOffALinkOnlyWhenItProjectsStrictlyInside) {
  struct Case {
    const char* name;
    double kx, ky;
    int32_t kind_k;
    double ends_mobility;
    double want_ky, want_end_y;
  };
  // A link from (100, 100) to (120, 100) between PassThrough ends (no node-node collisions).
  const Case cases[] = {
      {"below the middle, pinned ends", 110, 101, nle::Normal, 0, 103, 100},
      {"above the middle", 110, 99, nle::Normal, 0, 97, 100},
      {"free ends share the push", 110, 101, nle::Normal, 1, 102, 99.5},
      {"over end a", 100, 101, nle::Normal, 0, 101, 100},
      {"over end b", 120, 101, nle::Normal, 0, 101, 100},
      {"exactly 3 away", 110, 103, nle::Normal, 0, 103, 100},
      {"pass-through node", 110, 101, nle::PassThrough, 0, 101, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nle::Scene s = MakeScene(
        {Node(100, 100, c.ends_mobility, nle::PassThrough),
         Node(120, 100, c.ends_mobility, nle::PassThrough), Node(c.kx, c.ky, 1, c.kind_k)},
        {{20, 0, 1}}, true);
    nle::EditorSubStep(s);
    EXPECT_DOUBLE_EQ(s.nodes[2].y, c.want_ky);
    EXPECT_EQ(s.nodes[2].x, c.kx);
    EXPECT_DOUBLE_EQ(s.nodes[0].y, c.want_end_y);
    EXPECT_DOUBLE_EQ(s.nodes[1].y, c.want_end_y);
  }
}

// Each stage works on what the stage before it left; a swap of any two would change these figures.
TEST(EditorSubStep, StagesRunInTheirOrder) {
  // Drag after integrate: a free dragged node keeps no velocity, even with gravity on.
  nle::Scene s = MakeScene({Node(100, 100, 1)}, {}, false);
  s.dragged_node = 0;
  s.pointer_x = 200;
  s.pointer_y = 100;
  nle::EditorSubStep(s);
  EXPECT_EQ(s.nodes[0].old_y, s.nodes[0].y);
  EXPECT_DOUBLE_EQ(s.nodes[0].x, 110);

  // Links, then collisions: a link of rest 2 between two Normal nodes 4 apart ends 6 apart
  // (pulled to 2 apart, then pushed to 6), not 2 apart.
  s = MakeScene({Node(100, 100, 1), Node(104, 100, 1)}, {{2, 0, 1}}, true);
  nle::EditorSubStep(s);
  EXPECT_DOUBLE_EQ(s.nodes[0].x, 99);
  EXPECT_DOUBLE_EQ(s.nodes[1].x, 105);

  // Collisions, then link pushes: node 2, 1 below a link and 5 above pinned node 3, is first pushed
  // onto the link by node 3 and then off it upwards (97); the other way round it would end at 100.
  s = MakeScene({Node(100, 100, 0, nle::PassThrough), Node(120, 100, 0, nle::PassThrough),
                 Node(110, 101, 1), Node(110, 106, 0)},
                {{20, 0, 1}}, true);
  nle::EditorSubStep(s);
  EXPECT_DOUBLE_EQ(s.nodes[2].y, 97);

  // Within stage 3 the rotor places its neighbour from its own corrected position: a free rotor 8
  // from a pinned node on a link of rest 10 is first moved 2 away from it.
  nle::EditorNode rotor = Node(500, 400, 1, nle::Rotor);
  rotor.spin_dir = 1;
  s = MakeScene({rotor, Node(508, 400, 0)}, {{10, 0, 1}}, false);
  s.gravity = 0;
  nle::EditorSubStep(s);
  EXPECT_DOUBLE_EQ(s.nodes[0].x, 498);
  EXPECT_DOUBLE_EQ(s.nodes[1].x, 498 + 10 * std::cos(1e-5));
}

TEST(EditorSubStep, DraggedNodeMovesATenthTowardThePointerAndPullsItsNeighbour) {
  nle::Scene s =
      MakeScene({Node(100, 100, 0), Node(100, 110, 1, nle::PassThrough)}, {{10, 0, 1}}, true);
  s.dragged_node = 0;
  s.pointer_x = 200;
  s.pointer_y = 300;
  nle::EditorSubStep(s);
  EXPECT_DOUBLE_EQ(s.nodes[0].x, 110) << "pinned nodes are dragged too";
  EXPECT_DOUBLE_EQ(s.nodes[0].y, 120);
  EXPECT_EQ(s.nodes[0].old_x, s.nodes[0].x);
  EXPECT_EQ(s.nodes[0].old_y, s.nodes[0].y);
  const double dx = s.nodes[1].x - s.nodes[0].x, dy = s.nodes[1].y - s.nodes[0].y;
  EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 10, 1e-12)
      << "the free neighbour follows at rest length";
}

}  // namespace
