// The editor's panels drawn straight onto the shown page: the help panel, the notice of a failed
// save and the length prompt.
#pragma once

#include <string>

#include "nodelinks/editor_scene.h"

namespace node_link_editor {

// The help panel on the shown page `page`; waits for one key code and discards it.
void HelpPanel(int page);

// The notice of a failed save on the shown page `page`, in the chooser's colours; waits for one
// key (an extended key's pair taken whole) and discards it.
void SaveFailedNotice(int page);
inline constexpr const char* kSaveFailedText =
    "Salvarea a esuat: scena nu a fost scrisa in fisier.";

// The value of a typed length: the whole text read as a real number, 0 when it is not one or when
// its magnitude exceeds kLargestReal.
double TypedLength(const std::string& text);

// The length prompt at the midpoint of the two selected nodes on the shown page `page`: reads up to
// six characters and, unless the text is empty, gives every link joining the two nodes that rest
// and stores it as the selection's length. The caller empties the selection afterwards.
void LengthPrompt(int page, Scene& scene, Selection& sel);

}  // namespace node_link_editor
