#include "water/still_water_picture.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <utility>

#include "platform/frame_key.h"
#include "platform/gl_api.h"
#include "platform/graph.h"
#include "platform/runtime.h"

namespace still_water_picture {

int64_t RowBytes(int32_t width) { return (int64_t{width} * 3 + 3) / 4 * 4; }

const char* PictureFault(int32_t width, int32_t height, int64_t fileSize) {
  // A negative height marks a picture stored top-down: refused as such, not as one too small.
  if (height < 0)
    return "the picture is stored top-down (negative height); top-down pictures are not taken";
  // width div 15 and height div 15 nodes: 2 to 101 of each.
  if (width < 2 * kStep || height < 2 * kStep) {
    return "the picture is too small: the water needs at least 30 x 30 pixels";
  }
  if (width / kStep > still_water::kLatticeCapacity ||
      height / kStep > still_water::kLatticeCapacity) {
    return "the picture is too large: the water holds at most 1529 x 1529 pixels";
  }
  if (fileSize - kHeaderSize < RowBytes(width) * height) {
    return "the file holds fewer pixels than its header promises";
  }
  return nullptr;
}

namespace {
int32_t LittleEndian32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                              uint32_t{p[3]} << 24);
}

// What a file type other than a regular file is, in a refusal's words.
const char* FileKind(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

// Why the picture file could not be opened, from the run-time's error number.
std::string OpenFailure(const std::string& name, int ioError) {
  struct stat link {};
  switch (ioError) {
    case 2:
      if (lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
        return "it is a link to a file that does not exist";
      return "there is no such file";
    case 3:
      return "a folder on its way does not exist";
    case 4:
      return "too many files are open";
    case 5:
      return "permission to read it is denied";
    default:
      return "run-time error " + std::to_string(ioError);
  }
}
}  // namespace

void LoadPicture(Picture& picture, const std::string& name) {
  // Only a regular file is opened: a named pipe or a device would hold the first read for ever (or
  // the open itself). A name that does not exist is left to the open, which says so.
  struct stat info {};
  if (stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    std::fprintf(stderr, "%s is %s, not a picture file: only a regular file is read.\n",
                 name.c_str(), FileKind(info.st_mode));
    RunError(100);
  }
  // Read access is all the picture needs: a file the user may read but not write is shown.
  BlockFile file;
  FileBindName(file, name);
  FileOpenForReading(file, 1);
  if (const int error = TakeIoError()) {
    // Never a silent end: a picture that cannot be opened is a failure like any other refusal.
    std::fprintf(stderr, "%s cannot be opened: %s.\n", name.c_str(),
                 OpenFailure(name, error).c_str());
    RunError(100);
  }
  uint8_t header[kHeaderSize];
  FileReadBlock(file, header, kHeaderSize);
  if (const int error = TakeIoError()) {
    const int64_t size = FileSizeRecords(file);
    if (TakeIoError() == 0 && size < kHeaderSize) {
      std::fprintf(stderr,
                   "%s: the file is %lld bytes long, shorter than a picture's %d-byte header.\n",
                   name.c_str(), static_cast<long long>(size), kHeaderSize);
    }
    RunError(error);
  }
  FileSeekRecord(file, 0);
  CheckIoError();
  picture.width = LittleEndian32(header + 18);
  picture.height = LittleEndian32(header + 22);
  const int64_t fileSize = FileSizeRecords(file);
  CheckIoError();
  // The file is outside input: its header must not make the texture or the lattice read or write
  // beyond the block or the lattice's tables.
  if (const char* fault = PictureFault(picture.width, picture.height, fileSize)) {
    std::fprintf(stderr, "%s: %s (%d x %d pixels, %lld bytes).\n", name.c_str(), fault,
                 picture.width, picture.height, static_cast<long long>(fileSize));
    RunError(100);
  }
  // Only the header and the rows it promises are read (some 7 MB at most): whatever follows them
  // is never used, and a huge file must not cost its size in memory and reading time.
  picture.size = kHeaderSize + RowBytes(picture.width) * picture.height;
  AllocBlock(picture.block, static_cast<size_t>(picture.size));
  FileReadBlock(file, picture.block, picture.size);
  CheckIoError();
  FileClose(file);
  CheckIoError();
}

void PixelsToRgb(Picture& picture) {
  uint8_t* pixels = static_cast<uint8_t*>(picture.block) + kHeaderSize;
  const int64_t rowBytes = RowBytes(picture.width);
  for (int64_t row = 0; row < picture.height; ++row) {
    uint8_t* p = pixels + row * rowBytes;
    for (int32_t x = 0; x < picture.width; ++x, p += 3) std::swap(p[0], p[2]);
  }
}

void Setup(State& s) {
  OpenGraphWindow(3, 6, "QUELMARA");
  SelectGLTarget(1);
  LoadPicture(s.picture, kPictureName);
  PixelsToRgb(s.picture);
  // Rows go to the texture in stored order: the first stored row is shown at the top. The unpack
  // alignment stays at 4, as the file's rows are padded.
  gl::Enable(GL_TEXTURE_2D);
  glu::Build2DMipmaps(GL_TEXTURE_2D, 3, s.picture.width, s.picture.height, GL_RGB, GL_UNSIGNED_BYTE,
                      static_cast<uint8_t*>(s.picture.block) + kHeaderSize);
  still_water::StartLattice(s.lattice, s.picture.width / kStep, s.picture.height / kStep, kStep,
                            s.picture.width, s.picture.height);
  s.dots = false;
}

// The quads stay on a fixed window grid; their corners show the picture where the nodes are.
void DrawPicture(const State& s) {
  const still_water::Lattice& l = s.lattice;
  gl::MatrixMode(GL_PROJECTION);
  gl::LoadIdentity();
  gl::Ortho(0, WindowMaxX(), WindowMaxY(), 0, 0, 1);
  gl::Disable(GL_DEPTH_TEST);
  gl::MatrixMode(GL_MODELVIEW);
  gl::LoadIdentity();
  gl::Clear(GL_COLOR_BUFFER_BIT);
  gl::Begin(GL_QUADS);
  static constexpr int kCorner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i <= l.nx - 2; ++i) {
    for (int j = 0; j <= l.ny - 2; ++j) {
      for (const auto& c : kCorner) {
        const int ci = i + c[0], cj = j + c[1];
        const still_water::LatticeNode n = still_water::NodeAt(l, ci, cj);
        gl::TexCoord2f(static_cast<float>(static_cast<long double>(n.x) / s.picture.width),
                       static_cast<float>(static_cast<long double>(n.y) / s.picture.height));
        gl::Vertex2f(static_cast<float>(static_cast<long double>(ci) * WindowMaxX() / (l.nx - 1)),
                     static_cast<float>(static_cast<long double>(cj) * WindowMaxY() / (l.ny - 1)));
      }
    }
  }
  gl::End();
  gl::Flush();
  SetRefreshMode(2);
}

// Straight over the presented picture, with the kit's drawing; the scales are those of 15 nx and
// 15 ny lattice pixels, so at rest a dot sits a little up and left of its grid corner.
void DrawDots(const State& s) {
  still_water::DrawLatticeDots(s.lattice, kStep * s.lattice.nx, kStep * s.lattice.ny, kDotRadius);
}

bool Frame(State& s) {
  const int key = ReadFrameKey();
  if (key == 32) s.dots = !s.dots;
  const int mouseX = MouseX();
  const int mouseY = MouseY();
  const int buttons = MouseButtons();
  still_water::LatticeFrame(s.lattice, mouseX, mouseY, buttons);
  DrawPicture(s);
  if (s.dots) DrawDots(s);
  return key != 27;
}

void Finish(State& s) {
  FreeBlock(s.picture.block);
  s.picture.block = nullptr;
  SelectGLTarget(0);
  CloseGraphWindow();
}

}  // namespace still_water_picture

void StillWaterPicture() {
  static still_water_picture::State s;
  still_water_picture::Setup(s);
  while (still_water_picture::Frame(s)) {
  }
  still_water_picture::Finish(s);
  EndProgram();
}
