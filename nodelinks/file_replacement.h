// Replacing a file's whole content as the user would expect of a plain write, but without ever
// leaving it half written: the new content goes to a file beside the one it replaces and is renamed
// over it only once complete. What the user set on the file is kept: a link is followed and the
// file it names is replaced (the link stays), the file keeps its permission bits (and, where the
// system allows, its owner and group), and a file the user may not write is refused as a plain
// write would be.
#pragma once

#include <sys/stat.h>

#include <string>

namespace node_link_editor {

struct FileReplacement {
  std::string target;  // the file that will be replaced: the name with its links followed
  std::string beside;  // the new content's file, in the target's folder
  bool existed = false;
  struct stat old {};  // the target's attributes, when it existed
};

// Follows the name's links to the file they name, checks that an existing file there is a regular
// file the user may write, and creates an empty file beside it for the new content (readable only
// by its owner while written). Its short name never depends on the length of the user's name.
// False, with nothing created, when any step fails.
bool BeginReplacement(const std::string& name, FileReplacement& r);

// Gives the written file the replaced file's attributes (a new file keeps those the user's umask
// gives), makes sure its bytes are on the disk and renames it over the target. False when any step
// failed; the target is then as it was.
bool FinishReplacement(const FileReplacement& r);

// Removes the file beside the target after a failure.
void AbandonReplacement(const FileReplacement& r);

}  // namespace node_link_editor
