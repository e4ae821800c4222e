// The scene-file chooser, drawn with the window kit and driven by the key ring, so it works the
// same in a window and headless.
#include "nodelinks/editor_chooser.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/graph.h"

namespace node_link_editor {

namespace {

// At most this many names are listed, the first ones in sorted order.
constexpr int kListedFiles = 8;
// Room for the default extension within the original 260-character buffer.
constexpr size_t kLongestTyped = kNameCapacity - 1 - 4;

// The error_code overload reports a missing name or an access error as false instead of throwing.
bool IsExistingFile(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(name, ec);
}

// Everything DrawChooser needs; ChooseSceneFile changes it after each key and then redraws.
struct ChooserView {
  bool opening = false;
  int filter = 0;
  std::string typed;
  bool missing = false;  // the last name accepted for opening named no file
  std::vector<std::string> listed;
};

void DrawChooser(const ChooserView& v) {
  const int cx = WindowMaxX() / 2, cy = WindowMaxY() / 2;
  const int left = cx - 330, top = cy - 120;
  const Color black = ColorFromRGB(0, 0, 0);
  SetFillBrush(1, ColorFromRGB(224, 255, 255));
  FillBox(left, top, cx + 330, cy + 120);
  SetDrawColor(black);
  DrawBoxOutline(left, top, cx + 330, cy + 120);
  // Rows advance 20 pixels from top + 10, and the message row is kept even when empty. The list
  // therefore starts at top + 90, and eight names end at top + 195, above the help line at cy +
  // 95.
  int y = top + 10;
  DrawTextAt(left + 10, y, v.opening ? "Incarca scena din fisier" : "Salveaza scena in fisier");
  y += 20;
  DrawTextAt(left + 10, y, std::string("Tip: ") + kSceneFilters[v.filter].label);
  y += 20;
  DrawTextAt(left + 10, y, "Nume: " + v.typed + "_");
  y += 20;
  if (v.missing) DrawTextAt(left + 10, y, "Fisierul nu exista.");
  y += 20;
  for (const std::string& file : v.listed) {
    DrawTextAt(left + 30, y, file);
    y += 15;
  }
  DrawTextAt(left + 10, cy + 95, "Enter: accepta   Esc: renunta   Tab: tipul fisierului");
}

}  // namespace

// "scene" becomes "scene." plus kDefaultExtension, and "scene." gets the extension without a
// second dot. ".cfg" and "old.d/scene" count as having no extension, since their dot starts the
// last component or lies before it.
std::string WithDefaultExtension(const std::string& typed) {
  const size_t slash = typed.find_last_of("/\\");
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = typed.find_last_of('.');
  // A dot that starts or ends the last component does not make an extension.
  const bool has_extension = dot != std::string::npos && dot > start && dot + 1 < typed.size();
  if (has_extension) return typed;
  std::string name = typed;
  if (name.empty() || name.back() != '.') name += '.';
  return name + kDefaultExtension;
}

bool MatchesFilter(const std::string& file_name, int filter) {
  // Filter 0 keeps names ending in .txt in any case, such as A.TXT; any other filter keeps every
  // regular file.
  if (filter != 0) return true;
  if (file_name.size() < 4) return false;
  std::string tail = file_name.substr(file_name.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".txt";
}

std::vector<std::string> ListMatchingFiles(const std::string& folder, int filter, size_t most) {
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  // An error opening or advancing the folder ends the listing without a report, and entries whose
  // type cannot be read are skipped.
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    std::string file = it->path().filename().string();
    if (MatchesFilter(file, filter)) names.push_back(std::move(file));
  }
  // The sort compares bytes, so upper-case names come before lower-case ones.
  std::sort(names.begin(), names.end());
  if (names.size() > most) names.resize(most);
  return names;
}

bool ChooseSceneFile(std::string& name, bool opening) {
  // Cleared first, so name is empty whenever the chooser returns false on Esc.
  name.clear();
  ChooserView view;
  view.opening = opening;
  view.listed = ListMatchingFiles(".", view.filter, kListedFiles);
  for (;;) {
    DrawChooser(view);
    const int key = NextKey();
    if (key == 0) {
      NextKey();  // an extended key: its scan code is not used here
    } else if (key == 27) {
      return false;
    } else if (key == 13) {
      if (view.typed.empty()) continue;
      const std::string chosen = WithDefaultExtension(view.typed);
      // Only opening requires an existing file; saving accepts any name. A missing file sets the
      // message and keeps the typed text for editing.
      if (opening && !IsExistingFile(chosen)) {
        view.missing = true;
        continue;
      }
      name = chosen;
      return true;
    } else if (key == 9) {
      view.filter = 1 - view.filter;
      view.listed = ListMatchingFiles(".", view.filter, kListedFiles);
    } else if (key == 8) {
      if (!view.typed.empty()) view.typed.pop_back();
      view.missing = false;
    } else if (key >= 32 && key < 127 && view.typed.size() < kLongestTyped) {
      view.typed += static_cast<char>(key);
      view.missing = false;
    }
  }
}

}  // namespace node_link_editor
