// The still-water lattice shown as red dots: 15 x 15 nodes 30 lattice pixels apart, relaxed ten
// passes a frame; the left button pushes the nodes near the pointer away, the right pulls them in.
// Any key ends the program.
#pragma once

#include <cstdint>

#include "water/still_water_lattice.h"

namespace still_water_dots {

constexpr int kNodes = 15;
constexpr double kStep = 30;
constexpr double kLimit = 468;   // right and bottom limits of the edge clamps
constexpr int kShownSpan = 450;  // lattice pixels mapped onto the client width and height
constexpr int kDotRadius = 5;

struct State {
  still_water::Lattice lattice;
  int16_t page = 0;
};

void Setup(State& s);
void DrawDots(const State& s);
// One frame; false once a key waits (the key is not taken).
bool Frame(State& s);

}  // namespace still_water_dots

void StillWaterDots();
