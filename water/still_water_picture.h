// A picture seen through still water: "squid.bmp" becomes an OpenGL texture over a fixed grid of
// quads whose corners take their texture coordinates from the still-water lattice, one node every
// 15 picture pixels. The left button pushes the water, the right pulls it, Space shows or hides
// the nodes as red dots, Esc ends the program.
#pragma once

#include <cstdint>
#include <string>

#include "water/still_water_lattice.h"

namespace still_water_picture {

constexpr const char* kPictureName = "squid.bmp";
constexpr int kHeaderSize = 54;
constexpr int kStep = 15;  // picture pixels between lattice nodes
constexpr int kDotRadius = 2;

// The picture file's header and the pixel rows it promises, in one heap block of `size` bytes, and
// the width and height its header gives.
struct Picture {
  void* block = nullptr;
  int64_t size = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The bytes one stored row of a 24-bit picture takes, padded to a multiple of 4.
int64_t RowBytes(int32_t width);
// Why a header's width and height and the file's size make no picture the lattice can show
// (stored top-down, fewer than 2 or more than 101 node columns or rows, or fewer pixel bytes than
// the rows promise); nullptr when they make one.
const char* PictureFault(int32_t width, int32_t height, int64_t fileSize);
// Reads the picture file's header and the pixel rows it promises, and nothing beyond them. A name
// that is not a regular file (a folder, a named pipe, a device) stops the program with run-time
// error 100 after a line saying so, before any open; so does a file that cannot be opened for
// reading (missing, a link to nothing, not readable by the user), with a line saying why. A file
// shorter than its header stops it with run-time error 100 after a line saying so, any other I/O
// error with that run-time error; a file PictureFault refuses stops it with run-time error 100
// after a line saying why.
void LoadPicture(Picture& picture, const std::string& name);
// Turns each stored pixel's blue, green, red into red, green, blue, row padding left alone.
void PixelsToRgb(Picture& picture);

struct State {
  Picture picture;
  still_water::Lattice lattice;
  bool dots = false;
};

// Opens the window with OpenGL, loads the picture from the working directory and builds its
// mipmapped texture, and starts the lattice at rest.
void Setup(State& s);
void DrawPicture(const State& s);
void DrawDots(const State& s);
// One frame; false once Esc was read (that frame is still drawn in full).
bool Frame(State& s);
// Gives the picture's block back and releases the window.
void Finish(State& s);

}  // namespace still_water_picture

void StillWaterPicture();
