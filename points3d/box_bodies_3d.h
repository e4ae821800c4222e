// box_bodies_3d: the box bodies seen as a perspective wireframe through the flying camera: the box
// in light red and the body's links in light green (the points themselves are not drawn). Arrows,
// A and Z held fly the camera, a left drag turns it, Space held pulls a random point toward the
// middle every frame, Enter held builds the next body about every 100 ms and Esc held ends the
// program.
#pragma once

#include <cstdint>

#include "points3d/box_bodies.h"
#include "points3d/fly_camera.h"

namespace box_bodies_3d {

constexpr FlyCameraSettings kCamera = BoxBodies3dFly;
constexpr double kBoxEdge = kBoxHalf * kBoxDrawScale;  // 200 view units from the middle
constexpr double kPull = 0.01;
constexpr int kEndPauseMs = 100;

struct State {
  BoxBody body;
  FlyCamera camera;
  int32_t page = 0;
};

void Setup(State& s);
// One frame; false once Esc is still held after the pause it started.
bool Frame(State& s);

// The box (twelve edges) and the links, drawn into the drawing page.
void DrawBox(const State& s);
void DrawLinks(const State& s);

}  // namespace box_bodies_3d

void BoxBodies3D();
