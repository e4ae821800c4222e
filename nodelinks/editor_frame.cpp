// The editor's input and drawing steps.
#include "nodelinks/editor_frame.h"

#include <cmath>
#include <string>

#include "nodelinks/editor_chooser.h"
#include "nodelinks/editor_file.h"
#include "nodelinks/editor_panels.h"
#include "platform/frame_key.h"
#include "platform/numbers.h"
#include "platform/runtime.h"
#include "springs/vectors.h"

namespace node_link_editor {

namespace {

constexpr double kPickRadius2 = 36;    // a press or release takes a node within 6 pixels
constexpr double kDragRadius2 = 4096;  // the right button takes a node within 64 pixels
constexpr double kShortestLink = 6;

// The highest-index node within 6 pixels of the pointer; node_count when there is none.
int PickNode(const Scene& sc) {
  int picked = sc.node_count;
  for (int i = 0; i < sc.node_count; ++i) {
    const double dx = sc.pointer_x - sc.nodes[i].x, dy = sc.pointer_y - sc.nodes[i].y;
    if (dx * dx + dy * dy < kPickRadius2) picked = i;
  }
  return picked;
}

// Snaps a node to the pointer at rest with a fresh spin step; a new one also starts as a Normal
// node that turns nowhere, whatever an earlier occupant of its slot left there.
void PlaceAtPointer(Scene& sc, int i, bool is_new) {
  EditorNode& n = sc.nodes[i];
  n.x = n.old_x = sc.pointer_x;
  n.y = n.old_y = sc.pointer_y;
  n.spin_step = kNewSpinStep;
  if (is_new) {
    n.kind = Normal;
    n.spin_dir = 0;
  }
}

bool InTables(int index) { return index >= 0 && index < kSlots; }

void Press(State& s) {
  Scene& sc = s.scene;
  const int picked = PickNode(sc);
  const int count_after = picked == sc.node_count ? sc.node_count + 1 : sc.node_count;
  // The link needs a slot, and the node that follows the pointer needs the slot after the nodes:
  // without them the press is refused and changes nothing.
  if (sc.link_count >= kSlots || count_after >= kSlots) return;
  PlaceAtPointer(sc, picked, picked == sc.node_count);
  // A press on empty space makes a pinned node; otherwise this is the follower slot.
  sc.nodes[sc.node_count].mobility = picked < sc.node_count ? 1 : 0;
  EditorLink& link = sc.links[sc.link_count];
  link.a = picked;
  sc.node_count = count_after;
  link.b = sc.node_count;
  s.drawing_link = 1;
}

// Whether the link being drawn still has its slot and its ends in the tables (a load, delete or
// merge made while the button is held may have moved the counts under it).
bool DrawnLinkFits(const Scene& sc) {
  if (!InTables(sc.link_count)) return false;
  const EditorLink& link = sc.links[sc.link_count];
  return InTables(link.a) && InTables(link.b);
}

void Follow(State& s) {
  Scene& sc = s.scene;
  if (!DrawnLinkFits(sc)) {
    s.drawing_link = 0;
    return;
  }
  EditorNode& end = sc.nodes[sc.links[sc.link_count].b];
  end.x = sc.pointer_x;
  end.y = sc.pointer_y;
}

void Release(State& s) {
  Scene& sc = s.scene;
  s.drawing_link = 0;
  const int picked = PickNode(sc);
  const int count_after = picked + 1 > sc.node_count ? picked + 1 : sc.node_count;
  if (!DrawnLinkFits(sc) || !InTables(picked) || sc.links[sc.link_count].a >= count_after) return;
  EditorLink& link = sc.links[sc.link_count];
  link.b = picked;
  if (picked >= sc.node_count) PlaceAtPointer(sc, picked, true);
  // Ending a link on a pinned node sets it free.
  sc.nodes[picked].mobility = 1;
  sc.node_count = count_after;
  const EditorNode& a = sc.nodes[link.a];
  const EditorNode& b = sc.nodes[link.b];
  const double dx = b.x - a.x, dy = b.y - a.y;
  link.rest = MaxReal(std::sqrt(dx * dx + dy * dy), kShortestLink);
  sc.link_count += 1;
}

void EmptyScene(State& s) {
  ResetScene(s.scene);
  s.prev_buttons = 0;
  s.drawing_link = 0;
  ClearSelection(s.sel);
}

void Insert(State& s) {
  Selection& sel = s.sel;
  if (sel.count != 2) return;
  if (sel.length == 0) {
    // A Delete since the selection may have left a slot naming no node: merging then would break
    // the counts, so only two counted nodes are merged.
    if (sel.slot[0] < s.scene.node_count && sel.slot[1] < s.scene.node_count)
      MergeNodes(s.scene, sel.slot[0], sel.slot[1]);
  } else {
    LengthPrompt(s.page, s.scene, sel);
  }
  ClearSelection(sel);
}

void ChooseAndUseFile(State& s, bool loading) {
  ShowPage(s.page);
  SelectDrawPage(s.page);
  std::string name;
  ChooseSceneFile(name, loading);
  if (name.empty()) return;
  if (loading)
    LoadSceneFile(s.scene, name);
  else if (!SaveSceneFile(s.scene, name))
    SaveFailedNotice(s.page);
}

// The keys that act on the node nearest the pointer; false when the key is not one of them.
bool NearestNodeKey(State& s) {
  switch (s.key) {
    case 109:
    case 114:
    case 105:
    case 72:
    case 80:
    case 32:
    case 97:
    case 83:
      break;
    default:
      return false;
  }
  Scene& sc = s.scene;
  const int k = NearestNode(sc, sc.pointer_x, sc.pointer_y);
  if (k < 0) return true;
  EditorNode& n = sc.nodes[k];
  switch (s.key) {
    case 109:
      n.kind = n.kind != PassThrough ? PassThrough : Normal;
      break;
    case 114:
      n.spin_dir = 1;
      n.kind = n.kind != Rotor ? Rotor : Normal;
      break;
    // Wrapping negation: a direction read from a file may be the most negative 32-bit value.
    case 105:
      n.spin_dir = static_cast<int32_t>(0u - static_cast<uint32_t>(n.spin_dir));
      break;
    case 72:
      n.spin_step = n.spin_step + 1e-5;
      break;
    case 80:
      n.spin_step = n.spin_step - 1e-5;
      break;
    case 32:
      // Pins a node of any weight and frees a pinned one. 1 - mobility would turn a loaded weight
      // above 1 negative, and the link projection would then run away until it overflowed.
      n.mobility = n.mobility != 0 ? 0 : 1;
      n.old_x = n.x;
      n.old_y = n.y;
      break;
    case 97:
      ToggleSelection(s.sel, sc, k);
      break;
    case 83:
      DeleteNode(sc, k);
      break;
  }
  return true;
}

}  // namespace

void ReadPointer(State& s) {
  s.scene.pointer_x = MouseX();
  s.scene.pointer_y = MouseY();
  s.buttons = MouseButtons();
}

void LeftButtonGesture(State& s) {
  if (s.buttons == 1 && s.prev_buttons == 0) Press(s);
  // Only a gesture that a press started is followed and completed.
  if (s.drawing_link == 0) return;
  if (s.buttons == 1)
    Follow(s);
  else
    Release(s);
}

void RightButtonDrag(State& s) {
  Scene& sc = s.scene;
  if (s.buttons != 2) {
    sc.dragged_node = -1;
    return;
  }
  if (s.prev_buttons == 2) return;
  // A scan from 64 pixels squared with strict <, so the lowest index wins a tie.
  double best = kDragRadius2;
  sc.dragged_node = -1;
  for (int i = 0; i < sc.node_count; ++i) {
    const double dx = sc.pointer_x - sc.nodes[i].x, dy = sc.pointer_y - sc.nodes[i].y;
    const double d2 = dx * dx + dy * dy;
    if (d2 < best) {
      best = d2;
      sc.dragged_node = i;
    }
  }
}

void HandleKey(State& s) {
  // The action goes by the code alone: ";" acts as F1, "H" as Up, "P" as Down, "R" as Insert and
  // "S" as Delete, since an extended key arrives as its scan code.
  s.key = ReadFrameKey();
  if (NearestNodeKey(s)) return;
  switch (s.key) {
    case 13:
      EmptyScene(s);
      break;
    case 59:
      HelpPanel(s.page);
      break;
    case 82:
      Insert(s);
      break;
    case 103:
      s.scene.gravity = 1 - s.scene.gravity;
      break;
    case 108:
      ChooseAndUseFile(s, true);
      break;
    case 112:
      s.scene.paused = 1 - s.scene.paused;
      break;
    case 115:
      ChooseAndUseFile(s, false);
      break;
    default:
      break;  // Esc ends the program after this frame; every other code does nothing
  }
  // A load may have filled the link table under the link being drawn: with no slot left for it, the
  // gesture ends here, before the drawing would show a link from beyond the table.
  if (s.drawing_link == 1 && !DrawnLinkFits(s.scene)) s.drawing_link = 0;
}

void DrawEditor(State& s) {
  SelectDrawPage(s.page);
  s.page = 1 - s.page;
  ShowPage(s.page);
  PauseMs(4);
  ClearWindow();

  const Scene& sc = s.scene;
  SetDrawColor(s.light_red);
  DrawBoxOutline(0, 0, WindowMaxX(), WindowMaxY());
  DrawTextAt(10, 10, "Noduri=" + IntToText(sc.node_count));
  DrawTextAt(10, 20, "Laturi=" + IntToText(sc.link_count));

  // The link being drawn lies in the uncounted slot link_count.
  SetDrawColor(s.light_cyan);
  const int drawn_links = sc.link_count + (s.drawing_link == 1 ? 1 : 0);
  for (int l = 0; l < drawn_links; ++l) {
    const EditorNode& a = sc.nodes[sc.links[l].a];
    const EditorNode& b = sc.nodes[sc.links[l].b];
    DrawSegment(RoundPixel(a.x), RoundPixel(a.y), RoundPixel(b.x), RoundPixel(b.y));
  }

  for (int i = 0; i < sc.node_count; ++i) {
    const EditorNode& n = sc.nodes[i];
    Color c = n.mobility == 0 ? s.light_red : s.white;
    if (n.kind != Normal) c = s.brown;
    if (s.sel.count > 0 && (s.sel.slot[0] == i || s.sel.slot[1] == i)) c = s.cyan;
    SetDrawColor(c);
    const int x = RoundPixel(n.x), y = RoundPixel(n.y);
    if (n.kind == Rotor) DrawCircle(x, y, 6);
    if (n.mobility != 0)
      DrawCircle(x, y, 3);
    else
      DrawBoxOutline(RoundPixel(n.x - 3), RoundPixel(n.y - 3), RoundPixel(n.x + 3),
                     RoundPixel(n.y + 3));
  }
}

}  // namespace node_link_editor
