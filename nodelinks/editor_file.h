// The editor's scene file: node_count, one line per node (kind, spin_dir, x, y, old_x, old_y,
// mobility, spin_step), link_count, one line per link (rest, a, b); fields one blank apart, reals
// in the 22-character scientific form, CR LF line ends.
#pragma once

#include <string>

#include "nodelinks/editor_scene.h"

namespace node_link_editor {

// Writes the counted nodes and links to a new file beside the file `name` stands for and renames it
// over that file only when every byte was written and flushed to the disk (file_replacement.h): a
// link at `name` is followed and stays a link, the replaced file keeps its permission bits, and a
// file the user may not write is refused. On any failure the partial file is removed, a file
// already there is left untouched and the result is false. Starts from a clear I/O error state and
// leaves none pending.
bool SaveSceneFile(const Scene& scene, const std::string& name);

enum class LoadResult {
  Loaded,      // counts and counted slots replaced by the file's
  Unreadable,  // the file could not be opened: the scene is now empty
  Refused,     // the file does not fit the tables (counts, link ends, numbers): scene unchanged
};

// Reads a scene file into the tables. Tokens may be spaced by any blanks, tabs and line ends; what
// follows a record's last field on its line is skipped; numbers missing at the end of the file read
// as 0. Only the counts and the counted slots change, and only when the whole file fits the tables:
// counts 0 to 257, link ends naming loaded nodes, integers of 32 bits, reals of magnitude at most
// kLargestReal, no negative mobility, and no token that is not a number. Starts from a clear I/O
// error state and leaves none pending.
LoadResult LoadSceneFile(Scene& scene, const std::string& name);

}  // namespace node_link_editor
