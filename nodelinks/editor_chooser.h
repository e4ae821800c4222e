// The scene-file chooser: a small keyboard dialog drawn inside the editor's window. The user types
// a file name (Enter accepts, Esc cancels, Backspace edits, Tab switches the file-type filter); the
// matching files of the working folder are listed. The chosen name is only ever opened as a file.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace node_link_editor {

struct FileFilter {
  const char* label;
  const char* pattern;
};

// Shown first: the scene files; second: every file.
inline constexpr std::array<FileFilter, 2> kSceneFilters{{
    {"Fisier TXT (*.TXT)", "*.txt"},
    {"Toate fisierele (*.*)", "*.*"},
}};
inline constexpr const char* kDefaultExtension = "TXT";
inline constexpr int kNameCapacity = 260;  // including the terminating zero of the original buffer

// The typed name with "." and the default extension added when its last path component has none.
std::string WithDefaultExtension(const std::string& typed);

// Whether a file name matches filter 0 (ends in ".txt", any case) or 1 (every name).
bool MatchesFilter(const std::string& file_name, int filter);

// The names of the regular files in `folder` matching the filter, sorted, at most `most` of them.
std::vector<std::string> ListMatchingFiles(const std::string& folder, int filter, size_t most);

// Runs the chooser, drawn on the drawing page (the editor selects its shown page first), until
// Enter with an acceptable name or Esc. On Enter the name (with the default extension when typed
// without one) is returned in `name`; when opening, the file must exist, otherwise the chooser
// stays open. Esc leaves `name` empty. Returns whether a name was chosen. The picture under the
// chooser is covered by the next page flip.
bool ChooseSceneFile(std::string& name, bool opening);

}  // namespace node_link_editor
