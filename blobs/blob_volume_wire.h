// blob_volume_wire: the 3-D blob field as a shell of wire spheres, each in the palette colour
// nearest its ratio colour, inside a white cube, drawn by the software 3-D view through the flying
// camera. Held arrows, A and Z fly, the right-button drag turns; Esc held at the end of a frame
// ends the program.
#pragma once

#include <cstdint>

#include "blobs/blob_field.h"
#include "points3d/fly_camera.h"

namespace blob_volume_wire {

constexpr FlyCameraSettings kCamera = BlobVolumeWireFly;
constexpr double kSphereRadius = 2.0;
constexpr int kSphereDivisions = 3;

struct State {
  BlobVolumeField field;
  FlyCamera camera;
  int16_t page = 0;
  int drawn = 0;  // band voxels drawn in the last frame
};

void Setup(State& s);
bool Frame(State& s);
void DrawBand(State& s);
void DrawFrameCube(const State& s);

}  // namespace blob_volume_wire

void BlobVolumeWire();
