// The node-and-link editor's set-up, frame loop and main routine.
#include "nodelinks/node_link_editor.h"

#include "platform/graph.h"
#include "platform/runtime.h"

namespace node_link_editor {

constexpr int kSubSteps = 3;

void Setup(State& s) {
  OpenGraphWindow(3, 7, "DRAMELKO");
  SelectTextFont(0, 0, 2);
  SetTextAlignment(0, 0);
  ResetScene(s.scene);
  // The window must be open before its largest coordinates are read; ResetScene leaves the bounds
  // it sets here untouched.
  s.scene.max_x = WindowMaxX();
  s.scene.max_y = WindowMaxY();
  s.prev_buttons = 0;
  s.drawing_link = 0;
  s.page = 0;
  ClearSelection(s.sel);
  s.light_red = ColorFromRGB(255, 128, 128);
  s.light_cyan = ColorFromRGB(224, 255, 255);
  s.white = ColorFromRGB(255, 255, 255);
  s.brown = ColorFromRGB(165, 42, 42);
  s.cyan = ColorFromRGB(0, 255, 255);
}

bool Frame(State& s) {
  ReadPointer(s);
  LeftButtonGesture(s);
  RightButtonDrag(s);
  HandleKey(s);
  // Three physics sub-steps run after all input is handled and before drawing, so edits made this
  // frame take effect at once.
  for (int i = 0; i < kSubSteps; ++i) EditorSubStep(s.scene);
  DrawEditor(s);
  // Saved last, so next frame's gesture handlers can tell presses from held buttons.
  s.prev_buttons = s.buttons;
  return s.key != 27;
}

}  // namespace node_link_editor

void NodeLinkEditor() {
  static node_link_editor::State s;
  node_link_editor::Setup(s);
  while (node_link_editor::Frame(s)) {
  }
  CloseGraphWindow();
  EndProgram();
}
