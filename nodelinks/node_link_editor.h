// node_link_editor: build a scene of nodes joined by links of fixed length, watch it move under
// gravity, edit it with the mouse and keys, save and load it.
#pragma once

#include "nodelinks/editor_frame.h"

namespace node_link_editor {

void Setup(State& s);
// One frame; false once Esc has been read (after the whole frame has run).
bool Frame(State& s);

}  // namespace node_link_editor

void NodeLinkEditor();
