// Table edits of the node-and-link editor: clearing, nearest node, delete, merge and selection.
#include "nodelinks/editor_scene.h"

namespace node_link_editor {

void ResetScene(Scene& scene) {
  scene.nodes.fill(EditorNode{});
  scene.links.fill(EditorLink{});
  scene.node_count = 0;
  scene.link_count = 0;
  scene.paused = 1;
  scene.gravity = 1;
  scene.dragged_node = -1;
}

int NearestNode(const Scene& scene, double x, double y) {
  // A scan from a large start value with strict <, so the lowest index wins a tie.
  double best = 1e10;
  int nearest = -1;
  for (int i = 0; i < scene.node_count; ++i) {
    const EditorNode& n = scene.nodes[i];
    const double d2 = (x - n.x) * (x - n.x) + (y - n.y) * (y - n.y);
    if (d2 < best) {
      best = d2;
      nearest = i;
    }
  }
  return nearest;
}

// Removes node k from the node table only, moving the nodes above it down one slot.
static void RemoveNodeSlot(Scene& scene, int k) {
  for (int i = k; i + 1 < scene.node_count; ++i) scene.nodes[i] = scene.nodes[i + 1];
  scene.node_count -= 1;
}

static void LowerEndsAbove(Scene& scene, int k) {
  for (int l = 0; l < scene.link_count; ++l) {
    EditorLink& link = scene.links[l];
    if (link.a > k) link.a -= 1;
    if (link.b > k) link.b -= 1;
  }
}

void DeleteNode(Scene& scene, int k) {
  RemoveNodeSlot(scene, k);
  // The same slot is looked at again after a removal, since the next link has moved into it.
  int l = 0;
  while (l < scene.link_count) {
    if (scene.links[l].a == k || scene.links[l].b == k) {
      for (int m = l; m + 1 < scene.link_count; ++m) scene.links[m] = scene.links[m + 1];
      scene.link_count -= 1;
    } else {
      ++l;
    }
  }
  LowerEndsAbove(scene, k);
}

void MergeNodes(Scene& scene, int gone, int kept) {
  RemoveNodeSlot(scene, gone);
  for (int l = 0; l < scene.link_count; ++l) {
    EditorLink& link = scene.links[l];
    if (link.a == gone) link.a = kept;
    if (link.b == gone) link.b = kept;
  }
  LowerEndsAbove(scene, gone);
}

static bool Joins(const EditorLink& link, int i, int j) {
  return (link.a == i && link.b == j) || (link.a == j && link.b == i);
}

double JoiningLinkRest(const Scene& scene, int i, int j) {
  double rest = 0;
  for (int l = 0; l < scene.link_count; ++l)
    if (Joins(scene.links[l], i, j)) rest = scene.links[l].rest;
  return rest;
}

void SetJoiningLinksRest(Scene& scene, int i, int j, double rest) {
  for (int l = 0; l < scene.link_count; ++l)
    if (Joins(scene.links[l], i, j)) scene.links[l].rest = rest;
}

void ClearSelection(Selection& sel) {
  sel.slot = {-1, -1};
  sel.count = 0;
  sel.length = 0;
}

void ToggleSelection(Selection& sel, const Scene& scene, int k) {
  if (sel.slot[0] == k) {
    sel.slot[0] = -1;
  } else if (sel.slot[1] == k) {
    sel.slot[1] = -1;
  } else if (sel.slot[0] == -1) {
    sel.slot[0] = k;
  } else if (sel.slot[1] == -1) {
    sel.slot[1] = k;
  }
  sel.length = 0;
  sel.count = (sel.slot[0] != -1 ? 1 : 0) + (sel.slot[1] != -1 ? 1 : 0);
  if (sel.count == 2) sel.length = JoiningLinkRest(scene, sel.slot[0], sel.slot[1]);
}

}  // namespace node_link_editor
