// The node-and-link editor's program state and the steps of its frame: the pointer, the left-button
// link gesture, the right-button drag, the key of the frame and the drawing.
#pragma once

#include <cstdint>

#include "nodelinks/editor_scene.h"
#include "platform/graph.h"

namespace node_link_editor {

struct State {
  Scene scene;
  Selection sel;
  int32_t buttons = 0;       // as read at the start of the frame
  int32_t prev_buttons = 0;  // as of the previous frame
  int32_t drawing_link = 0;  // DrawingLink: link slot link_count joins the pressed node to the
                             // uncounted node slot that follows the pointer
  int page = 0;
  int key = 0;  // the key code of this frame, 0 when none
  Color light_red = 0, light_cyan = 0, white = 0, brown = 0, cyan = 0;
};

void ReadPointer(State& s);
void LeftButtonGesture(State& s);
void RightButtonDrag(State& s);
// Reads at most one key (an extended key as its scan code) into s.key and acts on it.
void HandleKey(State& s);
// The page flip, the pause and the whole picture: frame, counters, links and nodes.
void DrawEditor(State& s);

}  // namespace node_link_editor
