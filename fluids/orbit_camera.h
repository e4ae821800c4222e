// The orbit camera of the three OpenGL 3-D programs: an eye on a sphere about the world origin,
// placed by yaw and pitch in degrees and a distance, looking at a fixed target. Every frame it
// loads a perspective projection whose near and far planes follow the distance, clears the frame,
// switches the depth test on and loads the look-at view.
#pragma once

#include "points3d/vec3.h"

// What differs between the three programs: the start values and the constants tying the eye radius
// and the two planes to the distance.
struct OrbitCameraSettings {
  double yaw = 0;    // degrees at start
  double pitch = 0;  // degrees at start
  double distance = 0;
  int fovy = 60;           // vertical field of view, degrees
  double eyeFactor = 1;    // eye radius D = eyeFactor x distance
  double nearDivisor = 8;  // near plane = distance / nearDivisor
  double farFactor = 7;    // far plane = farFactor x distance
  Vec3 target;             // centre of the look-at; the eye is placed about the origin all the same
  bool signedPointer = false;  // pointer coordinates read as signed or unsigned 16-bit values
};

// The angles of all three programs are whole degrees changed by whole steps, held exactly as
// doubles; fluid_cube_gl and blob_volume_gl let them grow without bound.
struct OrbitCamera {
  double yaw = 0;
  double pitch = 0;
  double distance = 0;
  int fovy = 60;
  double aspect = 1.0;  // width to height given to the projection: 1.0, not the window's 4/3
  int previousX = 0;    // pointer of the previous frame; (0, 0) at start
  int previousY = 0;
  OrbitCameraSettings settings;
};

inline constexpr OrbitCameraSettings FluidCubeGlOrbit{138, 166, 510,         60,   1,
                                                      8,   7,   {0, 125, 0}, false};
inline constexpr OrbitCameraSettings WaveSheetGlOrbit{0, 0, 100, 5, 2, 4, 10, {0, 0, 0}, false};
inline constexpr OrbitCameraSettings BlobVolumeGlOrbit{0, 0, 120, 60, 1, 8, 7, {0, 0, 0}, true};

void StartOrbitCamera(OrbitCamera& camera, const OrbitCameraSettings& settings);

// The pointer coordinate as the program reads it (signed or unsigned 16-bit).
int OrbitPointerCoordinate(const OrbitCamera& camera, int raw);

// The right button held alone turns the camera by the pointer's motion since the previous frame,
// one degree a pixel (right raises yaw, down raises pitch); the previous pointer is updated always.
void TurnOrbitCamera(OrbitCamera& camera, int x, int y, int buttons);

// What ApplyOrbitCamera hands to OpenGL, computed from the camera alone.
struct OrbitView {
  Vec3 eye;
  double upY = 1;  // the up vector is (0, upY, 0) = (0, cos pitch, 0)
  double zNear = 0;
  double zFar = 0;
};
OrbitView ComputeOrbitView(const OrbitCamera& camera);

// Projection, clear of colour and depth, depth test on, look-at view. Needs the window's OpenGL
// context to be current; the viewport is left as it is.
void ApplyOrbitCamera(const OrbitCamera& camera);
