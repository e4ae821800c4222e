// blob_volume_gl: the 3-D blob field as a shell of small spheres drawn with OpenGL, each in its
// ratio colour, inside a white cube, seen through the orbit camera. Held Up/Down zoom, held
// Left/Right and the right-button drag orbit; Esc held at the end of a frame ends the program.
#pragma once

#include <GL/glu.h>

#include "blobs/blob_field.h"
#include "fluids/orbit_camera.h"
#include "fluids/sphere_culling.h"
#include "fluids/sphere_list.h"

namespace blob_volume_gl {

constexpr double kSphereRadius = 2.0;
constexpr int kSphereSlices = 10;
constexpr int kSphereStacks = 10;

struct State {
  BlobVolumeField field;
  OrbitCamera camera;
  GLUquadric* quadric = nullptr;  // made once at start, used for every sphere
  SphereList sphere;  // gluSphere(quadric, 2.0, 10, 10) compiled once at start, called per voxel
  int drawn = 0;      // band voxels drawn in the last frame
  bool backFacesCulled = false;  // whether the last frame culled the spheres' back faces
};

void Setup(State& s);
bool Frame(State& s);

// Frame pieces, in the order Frame runs them.
void ReadCameraKeys(State& s);
void DrawBand(State& s);
void DrawFrameCube();

}  // namespace blob_volume_gl

void BlobVolumeGL();
