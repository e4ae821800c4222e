// Writing and reading the editor's scene file through the run-time's text files.
#include "nodelinks/editor_file.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "nodelinks/file_replacement.h"
#include "platform/runtime.h"

namespace node_link_editor {

namespace {

// Writes the scene through the run-time's text file layer; false when any write failed.
bool WriteScene(const Scene& scene, const std::string& name) {
  TextFile file;
  TextRewrite(file, name);
  TextWriteInt(file, scene.node_count);
  TextWriteLineEnd(file);
  for (int i = 0; i < scene.node_count; ++i) {
    const EditorNode& n = scene.nodes[i];
    TextWriteInt(file, n.kind);
    TextWriteChar(file, ' ');
    TextWriteInt(file, n.spin_dir);
    for (double v : {n.x, n.y, n.old_x, n.old_y, n.mobility, n.spin_step}) {
      TextWriteChar(file, ' ');
      TextWriteReal(file, v);
    }
    TextWriteLineEnd(file);
  }
  TextWriteInt(file, scene.link_count);
  TextWriteLineEnd(file);
  for (int l = 0; l < scene.link_count; ++l) {
    const EditorLink& link = scene.links[l];
    TextWriteReal(file, link.rest);
    TextWriteChar(file, ' ');
    TextWriteInt(file, link.a);
    TextWriteChar(file, ' ');
    TextWriteInt(file, link.b);
    TextWriteLineEnd(file);
  }
  const bool written = TakeIoError() == 0;
  if (file.handle != nullptr) TextClose(file);  // closing flushes the last buffer
  const bool closed = TakeIoError() == 0;
  return written && closed;
}

}  // namespace

bool SaveSceneFile(const Scene& scene, const std::string& name) {
  // A failure of an earlier load or save must not make this save silently write nothing.
  TakeIoError();
  // The scene goes to a new file beside the target, which replaces the target only once every byte
  // is written and on the disk: a full disk or any other failure leaves the old file as it was.
  FileReplacement replacement;
  if (!BeginReplacement(name, replacement)) return false;
  const bool saved = WriteScene(scene, replacement.beside) && FinishReplacement(replacement);
  if (!saved) AbandonReplacement(replacement);
  return saved;
}

namespace {

// Reads tokens and notes whether every value fits the editor's fields.
struct FieldReader {
  TextFile& file;
  bool fits = true;

  int32_t Int() {
    const int64_t v = TextReadInt(file);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
      fits = false;
      return 0;
    }
    return static_cast<int32_t>(v);
  }
  double Real() {
    const double v = TextReadReal(file);
    if (!std::isfinite(v) || std::fabs(v) > kLargestReal) {
      fits = false;
      return 0;
    }
    return v;
  }
  // A count that does not fit the table refuses the file before anything is read into a slot.
  int Count() {
    const int32_t v = Int();
    if (v < 0 || v > kSlots) fits = false;
    return fits ? v : 0;
  }
};

// The file's scene, kept apart from the live one until the whole file has been checked.
struct FileScene {
  std::array<EditorNode, kSlots> nodes;
  std::array<EditorLink, kSlots> links;
  int node_count = 0;
  int link_count = 0;
};

}  // namespace

LoadResult LoadSceneFile(Scene& scene, const std::string& name) {
  TakeIoError();
  TextFile file;
  TextReset(file, name);
  if (TakeIoError() != 0) {
    // As the program has always done: a file that cannot be opened loads as an empty scene.
    TextClose(file);
    TakeIoError();
    scene.node_count = 0;
    scene.link_count = 0;
    return LoadResult::Unreadable;
  }

  static FileScene read;  // 18 KB: kept off the stack, used only here on the main thread
  FieldReader in{file};
  read.node_count = in.Count();
  TextSkipLine(file);
  for (int i = 0; in.fits && i < read.node_count; ++i) {
    EditorNode& n = read.nodes[i];
    n.kind = in.Int();
    n.spin_dir = in.Int();
    n.x = in.Real();
    n.y = in.Real();
    n.old_x = in.Real();
    n.old_y = in.Real();
    n.mobility = in.Real();
    // A negative weight lets the link and collision shares exceed the correction itself, so the
    // physics can run away until it overflows: such a node is refused like any other misfit.
    if (n.mobility < 0) in.fits = false;
    n.spin_step = in.Real();
    TextSkipLine(file);
  }
  if (in.fits) read.link_count = in.Count();
  TextSkipLine(file);
  for (int l = 0; in.fits && l < read.link_count; ++l) {
    EditorLink& link = read.links[l];
    link.rest = in.Real();
    link.a = in.Int();
    link.b = in.Int();
    if (link.a < 0 || link.a >= read.node_count || link.b < 0 || link.b >= read.node_count)
      in.fits = false;
    TextSkipLine(file);
  }
  // A token that is no number (letters, a fraction in an integer field) has read as 0, as has every
  // number after it: the file loads with those zeros, as it always has. A number beyond its kind's
  // range or a non-finite word (error 201) refuses the file like any other misfit. Either error is
  // taken here so that it cannot hold up the next load or save.
  if (TakeIoError() == 201) in.fits = false;
  TextClose(file);
  TakeIoError();
  if (!in.fits) return LoadResult::Refused;

  scene.node_count = read.node_count;
  scene.link_count = read.link_count;
  for (int i = 0; i < read.node_count; ++i) scene.nodes[i] = read.nodes[i];
  for (int l = 0; l < read.link_count; ++l) scene.links[l] = read.links[l];
  return LoadResult::Loaded;
}

}  // namespace node_link_editor
