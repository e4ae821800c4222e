// box_bodies_2d: the box bodies seen orthographically along z: the box's outline in light red and
// the body's links in light green (z is not drawn). Keys from the key buffer, one a frame: Space
// pulls a random point 8 % of the way toward the middle, Enter builds the next body, Esc ends.
#pragma once

#include <cstdint>

#include "points3d/box_bodies.h"

namespace box_bodies_2d {

constexpr double kPull = 0.08;

struct State {
  BoxBody body;
  int32_t page = 0;
};

void Setup(State& s);
// One frame; false once Esc was read.
bool Frame(State& s);

// The outline of the box and the links, drawn into the drawing page.
void DrawOutline();
void DrawLinks(const State& s);

}  // namespace box_bodies_2d

void BoxBodies2D();
