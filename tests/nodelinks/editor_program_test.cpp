// The editor driven headless: gestures, keys, selection, merge, delete, panels, the chooser with
// the scene file, the drawing and the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "nodelinks/editor_chooser.h"
#include "nodelinks/editor_panels.h"
#include "nodelinks/node_link_editor.h"
#include "platform/fp_env.h"
#include "platform/palette.h"
#include "platform/test_hooks.h"
#include "tests/support/random_input.h"

namespace nle = node_link_editor;

namespace {

class EditorTest : public testing::Test {
 protected:
  void SetUp() override {
    testhooks::EnterTestMode();
    nle::Setup(s);
  }

  // One frame with the pointer at (x, y), the buttons held and the key codes queued before it.
  bool Step(double x, double y, int buttons, std::vector<int> keys = {}) {
    testhooks::InjectMouse(static_cast<int>(x), static_cast<int>(y), buttons);
    testhooks::InjectKeyCodes(keys);
    return nle::Frame(s);
  }
  // A full left-button gesture: press at (x1, y1), move to (x2, y2), let go there.
  void LeftDrag(double x1, double y1, double x2, double y2) {
    Step(x1, y1, 1);
    Step(x2, y2, 1);
    Step(x2, y2, 0);
  }
  void AddNode(double x, double y, double mobility, int32_t kind = nle::Normal) {
    nle::EditorNode& n = s.scene.nodes[s.scene.node_count++];
    n = nle::EditorNode{kind, 0, x, y, x, y, mobility, nle::kNewSpinStep};
  }
  void AddLink(int a, int b, double rest) { s.scene.links[s.scene.link_count++] = {rest, a, b}; }
  Color DrawnPixel(int x, int y) { return testhooks::PageValue(testhooks::DrawPageIndex(), x, y); }

  nle::State s;
};

TEST_F(EditorTest, StartsEmptyPausedWithGravityInTheBigWindow) {
  EXPECT_EQ(WindowMaxX(), 1023);
  EXPECT_EQ(WindowMaxY(), 767);
  EXPECT_EQ(s.scene.node_count, 0);
  EXPECT_EQ(s.scene.paused, 1);
  EXPECT_EQ(s.scene.gravity, 1);
  EXPECT_EQ(s.scene.dragged_node, -1);
  EXPECT_TRUE(Step(500, 500, 0));
  EXPECT_EQ(testhooks::DrawPageIndex(), 0);
  EXPECT_EQ(testhooks::ShownPageIndex(), 1);
  EXPECT_EQ(DrawnPixel(0, 0), kPaletteLightRed) << "the frame around the window";
  EXPECT_EQ(DrawnPixel(1023, 767), kPaletteLightRed);
}

TEST_F(EditorTest, DragFromEmptySpaceMakesPinnedNodeFreeNodeAndLink) {
  Step(100, 100, 1);
  EXPECT_EQ(s.scene.node_count, 1) << "the pinned node counts from the press on";
  EXPECT_EQ(s.scene.link_count, 0);
  EXPECT_EQ(s.drawing_link, 1);
  Step(200, 100, 1);
  EXPECT_EQ(s.scene.nodes[1].x, 200) << "the uncounted end follows the pointer";
  EXPECT_EQ(DrawnPixel(150, 100), kPaletteLightCyan) << "the link being drawn is shown";
  Step(200, 100, 0);
  ASSERT_EQ(s.scene.node_count, 2);
  ASSERT_EQ(s.scene.link_count, 1);
  EXPECT_EQ(s.drawing_link, 0);
  const nle::EditorNode &a = s.scene.nodes[0], &b = s.scene.nodes[1];
  EXPECT_EQ(a.mobility, 0);
  EXPECT_EQ(a.x, 100);
  EXPECT_EQ(b.mobility, 1);
  EXPECT_EQ(b.x, 200);
  EXPECT_EQ(b.old_x, 200);
  EXPECT_EQ(b.kind, nle::Normal);
  EXPECT_EQ(s.scene.links[0].a, 0);
  EXPECT_EQ(s.scene.links[0].b, 1);
  EXPECT_EQ(s.scene.links[0].rest, 100);
  EXPECT_EQ(DrawnPixel(97, 97), kPaletteLightRed) << "pinned: a 7 x 7 square";
  EXPECT_EQ(DrawnPixel(103, 103), kPaletteLightRed);
  EXPECT_EQ(DrawnPixel(203, 100), kPaletteWhite) << "free: a circle of radius 3";
  EXPECT_EQ(DrawnPixel(150, 100), kPaletteLightCyan);
}

TEST_F(EditorTest, RotorsAndPassThroughNodesAreBrown) {
  AddNode(100, 100, 1, nle::Rotor);
  AddNode(300, 100, 0, nle::PassThrough);
  Step(600, 600, 0);
  EXPECT_EQ(DrawnPixel(106, 100), kPaletteBrown) << "a rotor's outer circle";
  EXPECT_EQ(DrawnPixel(103, 100), kPaletteBrown);
  EXPECT_EQ(DrawnPixel(297, 97), kPaletteBrown);
  EXPECT_EQ(DrawnPixel(306, 100), kPaletteBlack) << "only rotors get the outer circle";
}

TEST_F(EditorTest, ClicksMakeSelfLinksOfRestSix) {
  AddNode(100, 100, 0);
  Step(101, 100, 1);
  Step(101, 100, 0);
  ASSERT_EQ(s.scene.node_count, 1);
  ASSERT_EQ(s.scene.link_count, 1);
  EXPECT_EQ(s.scene.links[0].a, 0);
  EXPECT_EQ(s.scene.links[0].b, 0);
  EXPECT_EQ(s.scene.links[0].rest, 6);
  EXPECT_EQ(s.scene.nodes[0].x, 101) << "snapped to the pointer";
  EXPECT_EQ(s.scene.nodes[0].mobility, 1) << "ending a link on a pinned node frees it";

  Step(400, 400, 1);  // empty space
  Step(400, 400, 0);
  ASSERT_EQ(s.scene.node_count, 2);
  EXPECT_EQ(s.scene.links[1].a, 1);
  EXPECT_EQ(s.scene.links[1].b, 1);
  EXPECT_EQ(s.scene.links[1].rest, 6);
  EXPECT_EQ(s.scene.nodes[1].mobility, 1);
}

TEST_F(EditorTest, DragsBetweenExistingNodes) {
  AddNode(100, 100, 1);
  AddNode(300, 100, 0);
  AddNode(303, 100, 0, nle::PassThrough);  // also within 6 pixels of (302, 100): the higher wins
  LeftDrag(100, 100, 302, 100);
  EXPECT_EQ(s.scene.node_count, 3) << "only the link is made";
  ASSERT_EQ(s.scene.link_count, 1);
  EXPECT_EQ(s.scene.links[0].a, 0);
  EXPECT_EQ(s.scene.links[0].b, 2);
  EXPECT_EQ(s.scene.nodes[2].mobility, 1);
  EXPECT_EQ(s.scene.nodes[1].mobility, 0);

  LeftDrag(100, 100, 600, 600);
  EXPECT_EQ(s.scene.node_count, 4) << "from a node to empty space: one new free node";
  EXPECT_EQ(s.scene.nodes[3].mobility, 1);
  EXPECT_EQ(s.scene.links[1].b, 3);
}

TEST_F(EditorTest, NewNodesStartNormalWhateverTheirSlotHeld) {
  AddNode(100, 100, 1);
  AddNode(300, 300, 1, nle::Rotor);
  s.scene.nodes[1].spin_dir = -1;
  s.scene.node_count = 1;  // slot 1 keeps an older rotor, as after a Delete
  LeftDrag(500, 500, 600, 600);
  EXPECT_EQ(s.scene.nodes[1].kind, nle::Normal);
  EXPECT_EQ(s.scene.nodes[1].spin_dir, 0);
  EXPECT_EQ(s.scene.nodes[2].kind, nle::Normal);
}

TEST_F(EditorTest, GesturesNeedingASlotBeyondTheTablesAreRefused) {
  struct Case {
    const char* name;
    int nodes, links;
    double press_x;  // 5: on node 0; 900: empty space
    bool made;
  };
  const Case cases[] = {
      {"full node table", 257, 0, 5, false},
      {"no slot for the follower", 256, 0, 900, false},
      {"follower fits after a press on a node", 256, 0, 5, true},
      {"full link table", 10, 257, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nle::Setup(s);
    for (int i = 0; i < c.nodes; ++i)
      AddNode(5 + 3.0 * (i % 300), 20 + 20.0 * (i / 300), 1, nle::PassThrough);
    for (int l = 0; l < c.links; ++l) AddLink(0, 0, 6);
    Step(c.press_x, 20, 1);
    Step(c.press_x + 1, 700, 1);
    Step(c.press_x + 1, 700, 0);
    EXPECT_EQ(s.scene.link_count, c.links + (c.made ? 1 : 0));
    EXPECT_LE(s.scene.node_count, nle::kSlots);
    EXPECT_EQ(s.drawing_link, 0);
    if (!c.made) {
      EXPECT_EQ(s.scene.node_count, c.nodes);
    }
  }
}

TEST_F(EditorTest, LoadWhileDrawingALinkDoesNotLetTheGestureLeaveTheTables) {
  AddNode(100, 100, 1);
  Step(100, 100, 1);         // a link is being drawn from node 0
  s.scene.link_count = 257;  // as a full scene loaded with the button held would leave it
  Step(300, 300, 1);
  Step(300, 300, 0);
  EXPECT_EQ(s.scene.link_count, 257);
  EXPECT_EQ(s.drawing_link, 0);
}

TEST_F(EditorTest, RightButtonDragsTheNearestNodeWithin64Pixels) {
  AddNode(100, 100, 1, nle::PassThrough);
  AddNode(140, 100, 1, nle::PassThrough);  // as near to (120, 100) as node 0: the lower index wins
  Step(120, 100, 2);
  EXPECT_EQ(s.scene.dragged_node, 0);
  // Three sub-steps of a tenth of the way each toward the pointer.
  EXPECT_DOUBLE_EQ(s.scene.nodes[0].x, 120 - 20 * 0.9 * 0.9 * 0.9);
  Step(150, 100, 2);
  EXPECT_EQ(s.scene.dragged_node, 0) << "kept while the right button stays down";
  Step(150, 100, 0);
  EXPECT_EQ(s.scene.dragged_node, -1);
  Step(500, 500, 2);
  EXPECT_EQ(s.scene.dragged_node, -1) << "no node within 64 pixels";
}

TEST_F(EditorTest, NearestNodeKeys) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    std::function<bool(const nle::EditorNode&)> holds;
  };
  const Case cases[] = {
      {"m makes it pass through", {'m'}, [](auto& n) { return n.kind == nle::PassThrough; }},
      {"m twice makes it normal", {'m', 'm'}, [](auto& n) { return n.kind == nle::Normal; }},
      {"r makes a rotor turning +1",
       {'r'},
       [](auto& n) { return n.kind == nle::Rotor && n.spin_dir == 1; }},
      {"r twice: normal, still +1",
       {'r', 'r'},
       [](auto& n) { return n.kind == nle::Normal && n.spin_dir == 1; }},
      {"i reverses the turn", {'r', 'i'}, [](auto& n) { return n.spin_dir == -1; }},
      {"Up adds 1e-5", {0, 72}, [](auto& n) { return n.spin_step == 1e-5 + 1e-5; }},
      {"H acts as Up", {'H'}, [](auto& n) { return n.spin_step == 1e-5 + 1e-5; }},
      {"Down may reach 0", {0, 80}, [](auto& n) { return n.spin_step == 0; }},
      {"P acts as Down", {'P'}, [](auto& n) { return n.spin_step == 0; }},
      {"Space pins it at rest", {' '}, [](auto& n) { return n.mobility == 0 && n.old_x == n.x; }},
      {"upper-case M does nothing",
       {'M'},
       [](auto& n) { return n.kind == nle::Normal && n.mobility == 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nle::Setup(s);
    AddNode(100, 100, 1);
    AddNode(300, 100, 1);
    s.scene.nodes[1].old_x = 290;  // a velocity, for Space to cancel
    for (int k : c.keys) {
      if (k == 0) continue;
      Step(290, 100, 0, k == 72 || k == 80 ? std::vector<int>{0, k} : std::vector<int>{k});
    }
    EXPECT_TRUE(c.holds(s.scene.nodes[1]));
    EXPECT_EQ(s.scene.nodes[0].kind, nle::Normal) << "only the nearest node changes";
    EXPECT_EQ(s.scene.nodes[0].mobility, 1);
  }
}

// Space pins a node of any weight and frees a pinned one: a loaded weight of 5 or 1e9 becomes 0,
// then 1, never negative. With 1 - mobility a weight of 5 became -4, the link projection ran away
// and the next drawing stopped the editor (run-time error 207), paused or not.
TEST_F(EditorTest, SpaceOnALoadedWeightPinsThenFrees) {
  for (double weight : {5.0, 1e9}) {
    SCOPED_TRACE(weight);
    nle::Setup(s);
    AddNode(100, 100, weight);
    AddNode(150, 100, 1);
    AddLink(0, 1, 40);
    EnableFloatTraps();
    Step(100, 100, 0, {' '});
    EXPECT_EQ(s.scene.nodes[0].mobility, 0);
    Step(100, 100, 0, {' '});
    EXPECT_EQ(s.scene.nodes[0].mobility, 1);
    Step(100, 100, 0, {'p'});  // and on, unpaused
    for (int f = 0; f < 200; ++f) Step(500, 500, 0);
    MaskFloatTraps();
    EXPECT_NEAR(std::hypot(s.scene.nodes[1].x - s.scene.nodes[0].x,
                           s.scene.nodes[1].y - s.scene.nodes[0].y),
                40, 1e-6);
  }
}

TEST_F(EditorTest, PauseGravityEnterAndEsc) {
  Step(0, 0, 0, {'p'});
  EXPECT_EQ(s.scene.paused, 0);
  Step(0, 0, 0, {'g'});
  EXPECT_EQ(s.scene.gravity, 0);
  Step(0, 0, 0, {'G'});
  EXPECT_EQ(s.scene.gravity, 0) << "upper-case letters do nothing";
  AddNode(100, 100, 1);
  AddLink(0, 0, 6);
  s.sel.slot[0] = 0;
  s.sel.count = 1;
  const int page = s.page;
  Step(0, 0, 0, {13});
  EXPECT_EQ(s.scene.node_count, 0);
  EXPECT_EQ(s.scene.link_count, 0);
  EXPECT_EQ(s.scene.nodes[0].x, 0) << "both tables zero-filled";
  EXPECT_EQ(s.scene.paused, 1);
  EXPECT_EQ(s.scene.gravity, 1);
  EXPECT_EQ(s.sel.slot[0], -1);
  EXPECT_EQ(s.sel.count, 0);
  EXPECT_EQ(s.page, 1 - page) << "Enter does not reset the page";
  EXPECT_TRUE(Step(0, 0, 0, {0, 107})) << "the close box's pair is ignored";
  EXPECT_FALSE(Step(0, 0, 0, {27}));
}

TEST_F(EditorTest, DeleteRemovesTheNearestNodeAndItsLinks) {
  AddNode(100, 100, 1);
  AddNode(300, 100, 1);
  AddNode(500, 100, 1);
  AddLink(0, 1, 200);
  AddLink(1, 2, 200);
  AddLink(0, 2, 400);
  Step(310, 110, 0, {0, 83});
  ASSERT_EQ(s.scene.node_count, 2);
  EXPECT_EQ(s.scene.nodes[1].x, 500);
  ASSERT_EQ(s.scene.link_count, 1);
  EXPECT_EQ(s.scene.links[0].a, 0);
  EXPECT_EQ(s.scene.links[0].b, 1);
  EXPECT_EQ(s.scene.links[0].rest, 400);
  Step(90, 100, 0, {'S'});  // "S" acts as Delete
  EXPECT_EQ(s.scene.node_count, 1);
  EXPECT_EQ(s.scene.link_count, 0);
  EXPECT_EQ(s.scene.nodes[0].x, 500);
}

TEST_F(EditorTest, SelectionRules) {
  // Pinned nodes, so the links' rests do not move them.
  AddNode(100, 100, 0);
  AddNode(300, 100, 0);
  AddNode(500, 100, 0);
  AddLink(0, 1, 40);
  AddLink(1, 0, 50);
  Step(100, 100, 0, {'a'});
  Step(300, 100, 0, {'a'});
  EXPECT_EQ(s.sel.count, 2);
  EXPECT_EQ(s.sel.length, 50) << "the last joining link gives the length";
  EXPECT_EQ(DrawnPixel(97, 97), kPaletteCyan) << "selected nodes are cyan";
  EXPECT_EQ(DrawnPixel(497, 97), kPaletteLightRed);
  Step(500, 100, 0, {'a'});
  EXPECT_EQ(s.sel.slot[0], 0) << "a third node is not taken";
  EXPECT_EQ(s.sel.slot[1], 1);
  Step(100, 100, 0, {'a'});
  EXPECT_EQ(s.sel.slot[0], -1);
  EXPECT_EQ(s.sel.count, 1);
  EXPECT_EQ(s.sel.length, 0);
  Step(500, 100, 0, {'a'});
  EXPECT_EQ(s.sel.slot[0], 2) << "the first empty slot is filled";
  EXPECT_EQ(s.sel.count, 2);
  EXPECT_EQ(s.sel.length, 0);
}

TEST_F(EditorTest, InsertMergesUnlinkedSelectedNodes) {
  AddNode(100, 100, 0);
  AddNode(300, 100, 0);
  AddNode(500, 100, 0);
  AddLink(0, 2, 400);
  AddLink(1, 2, 200);
  Step(100, 100, 0, {'a'});
  Step(300, 100, 0, {'a'});
  Step(300, 100, 0, {'R'});  // "R" acts as Insert
  ASSERT_EQ(s.scene.node_count, 2);
  EXPECT_EQ(s.scene.nodes[0].x, 300) << "the node of the second slot stays where it was";
  ASSERT_EQ(s.scene.link_count, 2);
  for (int l = 0; l < 2; ++l) {
    EXPECT_EQ(s.scene.links[l].a, 0);
    EXPECT_EQ(s.scene.links[l].b, 1);
  }
  EXPECT_EQ(s.sel.count, 0);
  EXPECT_EQ(s.sel.slot[0], -1);

  // A joining link of rest 0 merges too, and becomes a link of the kept node to itself.
  s.scene.links[1].rest = 0;  // the last joining link gives the selection's length
  Step(300, 100, 0, {'a'});
  Step(500, 100, 0, {'a'});
  Step(500, 100, 0, {0, 82});
  ASSERT_EQ(s.scene.node_count, 1);
  EXPECT_EQ(s.scene.nodes[0].x, 500);
  for (int l = 0; l < 2; ++l) {
    EXPECT_EQ(s.scene.links[l].a, 0);
    EXPECT_EQ(s.scene.links[l].b, 0);
  }
}

TEST_F(EditorTest, InsertWithOneSelectedOrAStaleSelectionLeavesTheScene) {
  AddNode(100, 100, 1);
  AddNode(300, 100, 1);
  Step(100, 100, 0, {'a'});
  Step(100, 100, 0, {0, 82});
  EXPECT_EQ(s.scene.node_count, 2);
  EXPECT_EQ(s.sel.slot[0], 0) << "the selection stays";
  Step(300, 100, 0, {'a'});
  Step(300, 100, 0, {0, 83});  // delete node 1: the selection still names it
  Step(100, 100, 0, {0, 83});
  Step(100, 100, 0, {0, 82});
  EXPECT_EQ(s.scene.node_count, 0) << "no merge of nodes that are gone";
  EXPECT_EQ(s.sel.count, 0);
}

// Seeded random gestures and keys with the traps on: building, dragging, pinning, rotors, deleting,
// selecting, pausing, gravity and new scenes for thousands of frames end no frame with a run-time
// error. The keys that open a panel or a prompt waiting for more input (F1, Insert, s, l) are left
// out; they have their own tests.
TEST_F(EditorTest, RandomGesturesAndKeysNeverTrap) {
  testsupport::RandomInputPlan plan;
  plan.width = 1024;
  plan.height = 768;
  plan.keys = {{32}, {0, 83}, {'r'}, {'i'}, {0, 72}, {0, 80}, {'m'}, {'a'}, {'p'}, {'g'}, {13}};
  plan.keyChance = 0.4;
  plan.maxHold = 40;
  EnableFloatTraps();
  const int frames = testsupport::RunRandomInput(5, 4000, plan, [this] { return nle::Frame(s); });
  MaskFloatTraps();
  EXPECT_EQ(frames, 4000);
  EXPECT_LE(s.scene.node_count, 257);
}

TEST_F(EditorTest, LengthPromptRelengthensEveryJoiningLink) {
  struct Case {
    std::vector<int> typed;
    double rest;
    bool emptied;
  };
  const Case cases[] = {
      {{'1', '2', '0', 13}, 120, true},
      {{'a', 'b', 'c', 13}, 0, true},
      {{13}, 50, true},                                         // an empty text changes nothing
      {{'1', '2', '3', '4', '5', '6', 13}, 123456, true},       // six characters and the Enter
      {{'1', '2', '3', '4', '5', '6', '7', 13}, 123456, true},  // a seventh is refused
  };
  for (const Case& c : cases) {
    nle::Setup(s);
    AddNode(100, 100, 0);
    AddNode(300, 100, 0);
    AddNode(500, 100, 0);
    AddLink(0, 1, 50);
    AddLink(1, 0, 50);
    AddLink(1, 2, 50);
    Step(100, 100, 0, {'a'});
    Step(300, 100, 0, {'a'});
    std::vector<int> keys{0, 82};
    keys.insert(keys.end(), c.typed.begin(), c.typed.end());
    Step(300, 100, 0, keys);
    EXPECT_EQ(s.scene.links[0].rest, c.rest);
    EXPECT_EQ(s.scene.links[1].rest, c.rest);
    EXPECT_EQ(s.scene.links[2].rest, 50) << "a link to another node keeps its rest";
    EXPECT_EQ(s.sel.count, 0);
    // Only the Enter ends the line: nothing typed reaches the editor as a key of its own (an Enter
    // left over would be read as "new scene").
    EXPECT_FALSE(KeyWaiting());
    Step(300, 100, 0);
    EXPECT_EQ(s.scene.node_count, 3);
    EXPECT_EQ(s.scene.link_count, 3);
  }
}

TEST(TypedLength, WholeTextMustBeANumberWithinTheSceneRange) {
  const std::pair<const char*, double> cases[] = {
      {"120", 120}, {" 7.5", 7.5}, {"-2", -2},  {"1e3", 1000}, {"abc", 0},
      {"12x", 0},   {"1e999", 0},  {"9e99", 0}, {"1e9", 1e9},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(nle::TypedLength(text), value) << text;
}

TEST_F(EditorTest, HelpPanelTakesOneKeyCode) {
  // F1 closing the panel opens it again: the panel takes the 0, the next frame reads 59.
  Step(0, 0, 0, {0, 59, 0, 59, 'q'});
  EXPECT_EQ(s.key, 59);
  EXPECT_TRUE(KeyWaiting());
  Step(0, 0, 0);
  EXPECT_EQ(s.key, 59);
  EXPECT_FALSE(KeyWaiting()) << "the second panel took the q";
  Step(0, 0, 0, {';', 'q'});
  EXPECT_EQ(s.key, ';');
  EXPECT_FALSE(KeyWaiting()) << "a typed ; opens the panel too";
}

TEST_F(EditorTest, HelpPanelDrawsOnTheShownPage) {
  Step(0, 0, 0);
  testhooks::InjectKeyCodes({'q'});
  nle::HelpPanel(s.page);
  EXPECT_EQ(testhooks::ShownPageIndex(), s.page);
  const int cx = 511, cy = 383;
  EXPECT_EQ(testhooks::PageValue(s.page, cx - 330, cy - 140), kPaletteYellow);
  EXPECT_EQ(testhooks::PageValue(s.page, cx + 330, cy + 140), kPaletteYellow);
  EXPECT_NE(testhooks::PageValue(s.page, cx - 331, cy), kPaletteYellow);
  int black_in_title = 0;
  for (int y = cy - 130; y < cy - 114; ++y)
    for (int x = cx - 320; x < cx - 220; ++x)
      black_in_title += testhooks::PageValue(s.page, x, y) == kPaletteBlack;
  EXPECT_GT(black_in_title, 20);
}

TEST_F(EditorTest, LengthPromptAppearsAtTheMidpointOnTheShownPage) {
  AddNode(100, 100, 0);
  AddNode(300, 200, 0);
  AddLink(0, 1, 50);
  Step(0, 0, 0);
  s.sel.slot = {0, 1};
  s.sel.count = 2;
  s.sel.length = 50;
  testhooks::InjectKeyCodes({13});
  nle::LengthPrompt(s.page, s.scene, s.sel);
  EXPECT_EQ(testhooks::ShownPageIndex(), s.page);
  int white = 0, white_elsewhere = 0;
  for (int y = 150; y < 166; ++y)
    for (int x = 200; x < 350; ++x) white += testhooks::PageValue(s.page, x, y) == kPaletteWhite;
  for (int y = 300; y < 316; ++y)
    for (int x = 200; x < 350; ++x)
      white_elsewhere += testhooks::PageValue(s.page, x, y) == kPaletteWhite;
  EXPECT_GT(white, 50) << "\"Lungime(50.00) = \" from (200, 150) on";
  EXPECT_EQ(white_elsewhere, 0);
  EXPECT_EQ(s.scene.links[0].rest, 50) << "an empty entry changes nothing";
}

TEST(SceneChooserNames, DefaultExtensionAndFilters) {
  const std::pair<const char*, const char*> names[] = {
      {"scene", "scene.TXT"},  {"scene.txt", "scene.txt"},         {"scene.dat", "scene.dat"},
      {"scene.", "scene.TXT"}, {"dir.d/scene", "dir.d/scene.TXT"}, {".hidden", ".hidden.TXT"},
  };
  for (const auto& [typed, chosen] : names)
    EXPECT_EQ(nle::WithDefaultExtension(typed), chosen) << typed;
  EXPECT_TRUE(nle::MatchesFilter("a.TXT", 0));
  EXPECT_TRUE(nle::MatchesFilter("a.txt", 0));
  EXPECT_FALSE(nle::MatchesFilter("a.txt.bak", 0));
  EXPECT_TRUE(nle::MatchesFilter("a.txt.bak", 1));
  EXPECT_STREQ(nle::kSceneFilters[0].label, "Fisier TXT (*.TXT)");
  EXPECT_STREQ(nle::kSceneFilters[1].label, "Toate fisierele (*.*)");
}

class ChooserTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    folder = testing::TempDir() + "editor_chooser_" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::vector<int> Typed(const std::string& text) {
    return std::vector<int>(text.begin(), text.end());
  }
  std::string folder;
};

TEST_F(ChooserTest, ListsMatchingFiles) {
  for (const char* f : {"b.txt", "a.TXT", "c.dat"}) std::ofstream(folder + f) << "0\n0\n";
  std::filesystem::create_directories(folder + "d.txt");
  EXPECT_EQ(nle::ListMatchingFiles(folder, 0, 8), (std::vector<std::string>{"a.TXT", "b.txt"}));
  EXPECT_EQ(nle::ListMatchingFiles(folder, 1, 2), (std::vector<std::string>{"a.TXT", "b.txt"}));
  EXPECT_EQ(nle::ListMatchingFiles(folder, 1, 8).size(), 3u);
}

TEST_F(ChooserTest, KeyboardContract) {
  std::string name = "old";
  testhooks::InjectKeyCodes({27});
  EXPECT_FALSE(nle::ChooseSceneFile(name, false));
  EXPECT_EQ(name, "") << "cancel gives an empty name";

  // Editing keys, Tab and extended keys; control codes never reach the name.
  std::vector<int> keys = Typed(folder + "ab");
  keys.insert(keys.end(), {8, 'c', 9, 9, 0, 83, 1, 13});
  testhooks::InjectKeyCodes(keys);
  EXPECT_TRUE(nle::ChooseSceneFile(name, false));
  EXPECT_EQ(name, folder + "ac.TXT");

  // Opening needs an existing file: Enter on a missing one keeps the chooser open.
  keys = Typed(folder + "missing");
  keys.push_back(13);
  keys.push_back(27);
  testhooks::InjectKeyCodes(keys);
  EXPECT_FALSE(nle::ChooseSceneFile(name, true));
  EXPECT_EQ(name, "");
  EXPECT_FALSE(KeyWaiting());

  std::ofstream(folder + "there.TXT") << "0\n0\n";
  keys = Typed(folder + "there");
  keys.push_back(13);
  testhooks::InjectKeyCodes(keys);
  EXPECT_TRUE(nle::ChooseSceneFile(name, true));
  EXPECT_EQ(name, folder + "there.TXT");
}

TEST_F(ChooserTest, SaveAndLoadKeys) {
  AddNode(100, 100, 0);
  AddNode(200, 100, 1);
  AddLink(0, 1, 100);
  std::vector<int> keys{'s'};
  for (int c : Typed(folder + "scene")) keys.push_back(c);
  keys.push_back(13);
  Step(0, 0, 0, keys);
  ASSERT_TRUE(std::filesystem::exists(folder + "scene.TXT"));

  Step(0, 0, 0, {13});  // a new empty scene
  s.scene.paused = 0;
  Step(0, 0, 0, {'l', 27});
  EXPECT_EQ(s.scene.node_count, 0) << "a cancelled load changes nothing";
  keys = {'l'};
  for (int c : Typed(folder + "scene")) keys.push_back(c);
  keys.push_back(13);
  Step(0, 0, 0, keys);
  ASSERT_EQ(s.scene.node_count, 2);
  ASSERT_EQ(s.scene.link_count, 1);
  EXPECT_EQ(s.scene.links[0].rest, 100);
  EXPECT_EQ(s.scene.paused, 0) << "the load keeps the pause setting";
  EXPECT_FALSE(KeyWaiting());
}

// A save that fails (here: the name is a folder, which no file can replace) says so in the window
// and waits for a key; the folder stays as it was and no partial file is left beside it.
TEST_F(ChooserTest, FailedSaveIsShownAndLeavesNoFile) {
  std::filesystem::create_directories(folder + "taken.TXT");
  AddNode(100, 100, 1);
  std::vector<int> keys{'s'};
  for (int c : Typed(folder + "taken")) keys.push_back(c);
  keys.push_back(13);
  testhooks::InjectMouse(0, 0, 0);
  testhooks::InjectKeyCodes(keys);
  testhooks::InjectKeyCodes({0, 59});  // the notice takes this key whole
  nle::Frame(s);
  EXPECT_FALSE(KeyWaiting());
  EXPECT_TRUE(std::filesystem::is_directory(folder + "taken.TXT"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            1);
  // The notice stays on the shown page until the next frame's flip.
  const testhooks::RgbImage shown = testhooks::ReadPage(testhooks::ShownPageIndex());
  int black = 0;
  for (int x = 511 - 320; x < 511 - 320 + 200; ++x)
    for (int y = 383 - 20; y < 383 - 4; ++y) black += shown.Is(x, y, 0, 0, 0);
  EXPECT_GT(black, 100) << "the line of the notice";
}

// A load in the very frame of a press fills the link table: the link being drawn has no slot left
// and must not be drawn (its slot would lie past the table) nor completed.
TEST_F(ChooserTest, LoadFillingTheLinkTableEndsTheLinkBeingDrawn) {
  std::ofstream file(folder + "full.txt", std::ios::binary);
  file << "257\n";
  for (int i = 0; i < 257; ++i) file << "1 0 " << 3 * i + 3 << " 700 " << 3 * i + 3 << " 700 1 0\n";
  file << "257\n";
  for (int l = 0; l < 257; ++l) file << "6 " << l << " " << l << "\n";
  file.close();
  std::vector<int> keys{'l'};
  for (int c : Typed(folder + "full.txt")) keys.push_back(c);
  keys.push_back(13);
  Step(100, 100, 1, keys);
  ASSERT_EQ(s.scene.link_count, 257);
  EXPECT_EQ(s.drawing_link, 0);
  Step(200, 200, 1);
  Step(200, 200, 0);
  EXPECT_EQ(s.scene.link_count, 257);
  EXPECT_EQ(s.scene.node_count, 257);
}

}  // namespace
