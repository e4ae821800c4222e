// The node-and-link editor's scene: two fixed tables of nodes and links, the scene flags, and the
// edits the keys and gestures make on them (nearest node, delete, merge, selection).
#pragma once

#include <array>
#include <cstdint>

namespace node_link_editor {

enum NodeKind : int32_t {
  Normal = 0,       // collides with nodes and links
  PassThrough = 1,  // no collisions of its own; its links still push other nodes
  Rotor = 2,        // no collisions of its own; turns each of its links about itself
};

struct EditorNode {
  int32_t kind = Normal;
  int32_t spin_dir = 0;  // +1 or -1 for a rotor
  double x = 0, y = 0;
  double old_x = 0, old_y = 0;  // position at the start of the previous sub-step
  double mobility = 0;          // 1 free, 0 pinned; a weight in corrections and pushes
  double spin_step = 0;         // radians a rotor adds per sub-step
};

struct EditorLink {
  double rest = 0;
  int32_t a = 0, b = 0;
};

inline constexpr int kSlots = 257;         // capacity of each table
inline constexpr double NodeRadius = 3.0;  // nodes collide at 6 pixels, touch links within 3
inline constexpr double kNewSpinStep = 1e-5;
// The largest magnitude a real of the scene may take from outside (a file or a typed length): the
// positions, weights and lengths of any scene the editor makes stay far below it, while much larger
// ones would overflow the physics or the conversion to pixels.
inline constexpr double kLargestReal = 1e9;

struct Scene {
  std::array<EditorNode, kSlots> nodes{};
  std::array<EditorLink, kSlots> links{};
  int node_count = 0;
  int link_count = 0;
  int32_t paused = 1;                   // EditorPaused
  int32_t gravity = 1;                  // EditorGravity
  int32_t dragged_node = -1;            // DraggedNode
  double pointer_x = 0, pointer_y = 0;  // the pointer as read at the start of the frame
  double max_x = 1023, max_y = 767;     // WindowMaxX, WindowMaxY of the editor's window
};

// Both tables zero-filled, counts 0, paused with gravity on and nothing dragged.
void ResetScene(Scene& scene);

// The node with the smallest squared distance to (x, y), lowest index on a tie; -1 with no nodes.
int NearestNode(const Scene& scene, double x, double y);

// Removes node k: the nodes above move down, links with k as an end are removed (later links
// moving down), and remaining ends above k are lowered. k must be a counted node.
void DeleteNode(Scene& scene, int k);

// Merges node `gone` into node `kept` (both counted, distinct): `gone` is removed, its link ends go
// to `kept`, and ends above `gone` are lowered. Links that joined the two become self-links.
void MergeNodes(Scene& scene, int gone, int kept);

// The rest of the last counted link joining nodes i and j (either order), 0 when none does.
double JoiningLinkRest(const Scene& scene, int i, int j);

// Sets the rest of every counted link joining nodes i and j (either order).
void SetJoiningLinksRest(Scene& scene, int i, int j, double rest);

// The two selection slots (-1 empty), the count of filled slots as last counted, and the rest of
// the last link joining the two selected nodes.
struct Selection {
  std::array<int32_t, 2> slot{-1, -1};
  int32_t count = 0;
  double length = 0;
};

void ClearSelection(Selection& sel);
// The `a` key on node k: empties k's slot if it holds k, else fills the first empty slot (nothing
// when both are full); then recounts and looks up the joining link's rest.
void ToggleSelection(Selection& sel, const Scene& scene, int k);

// The physics of one sub-step: integrate, drag, links with rotors, node-node collisions, node-link
// pushes, in that order.
void EditorSubStep(Scene& scene);

}  // namespace node_link_editor
