// The software 3-D view: a flying camera (a position and right, down and forward axes), flown with
// held keys and turned by mouse drags, and Line3D, which draws one 3-D segment through it as a
// perspective projection cut at a near plane. Five programs use it, each with its own settings.
#pragma once

#include <cstdint>

#include "points3d/vec3.h"

// What each program supplies: where the camera starts (it looks at the world origin from there),
// how far one held key moves it a frame, the button that turns it, the smallest depth Line3D draws
// and whether the program reads the pointer as signed or unsigned 16-bit coordinates.
struct FlyCameraSettings {
  Vec3 startPoint;
  double step = 1.0;
  int turnButton = 1;      // 1 = left button alone, 2 = right button alone
  double nearPlane = 1.0;  // the program's NearPlane
  bool signedPointer = false;
};

// The settings of the five programs that fly this camera. wave_tank also reads the pointer before
// the held keys; the others move first, then read the pointer and turn.
inline constexpr FlyCameraSettings BoxBodies3dFly{{0, -500, -10}, 1.1, 1, 5.0, false};
inline constexpr FlyCameraSettings FluidCubeWireFly{{300, 500, -200}, 5.5, 2, 10.0, false};
inline constexpr FlyCameraSettings WaveTankFly{{0, 50, 50}, 5.5, 2, 5.0, true};
inline constexpr FlyCameraSettings WaveSheetWireFly{{0, -500, 0}, 2.1, 1, 1.0, false};
inline constexpr FlyCameraSettings BlobVolumeWireFly{{0, 1, 80}, 2.1, 2, 2.0, true};

struct FlyCamera {
  Vec3 position;
  Vec3 right;    // screen x grows along it; unit length after every start and turn
  Vec3 down;     // screen y grows along it; always forward x right
  Vec3 forward;  // viewing direction; unit at start, then turned but never renormalised
  double step = 1.0;
  double pitch = 0;  // this frame's turn, radians
  double yaw = 0;
  double turn[3][3] = {};
  int previousX = 0;  // pointer of the previous frame; (0, 0) at start
  int previousY = 0;
  int turnButton = 1;
  double nearPlane = 1.0;
  bool signedPointer = false;
};

// The pointer as the program reads it: MouseX, MouseY and MouseButtons in that order, the two
// coordinates taken as signed or unsigned 16-bit values by the program's setting.
struct FlyPointer {
  int x = 0;
  int y = 0;
  int buttons = 0;
};

inline int PointerCoordinate(int raw, bool signedPointer) {
  return signedPointer ? static_cast<int>(static_cast<int16_t>(raw))
                       : static_cast<int>(static_cast<uint16_t>(raw));
}

// Places the camera at the start point with its axes swapped into the view's frame ((x, y, z)
// becomes (x, -z, y)) and looking at the origin. A start point at the origin looks along +z, and
// one whose view direction is vertical takes right = (1, 0, 0), so every start leaves usable unit
// axes.
void StartFlyCamera(FlyCamera& camera, const FlyCameraSettings& settings);
// Moves the position by one step for each held key: Up, Down, A, Z, Left, Right, in that order.
void MoveFlyCamera(FlyCamera& camera);
FlyPointer ReadFlyPointer(const FlyCamera& camera);
// Turns the axes by the pointer's motion since the previous frame while the turn button is held
// alone (256 pixels a radian), then renormalises right and recomputes down, every frame.
void TurnFlyCamera(FlyCamera& camera, int x, int y, int buttons);
// The camera's part of a frame in the order four of the programs run it: move by the held keys,
// read the pointer, turn. Returns the pointer read, for a program that also uses it.
inline FlyPointer FlyCameraFrame(FlyCamera& camera) {
  MoveFlyCamera(camera);
  const FlyPointer pointer = ReadFlyPointer(camera);
  TurnFlyCamera(camera, pointer.x, pointer.y, pointer.buttons);
  return pointer;
}

// Draws the segment from (x1, y1, z1) to (x2, y2, z2) with DrawSegment in the current colour and
// pen, cut at the near plane and projected about (WindowMaxX / 2, WindowMaxY / 2) with that
// half-width as focal length. A projected segment too large for 16-bit pixel coordinates is first
// clipped to the window in floating point, so it is drawn where it crosses the window and never
// wrapped.
void Line3D(const FlyCamera& camera, double x1, double y1, double z1, double x2, double y2,
            double z2);
inline void Line3D(const FlyCamera& camera, Vec3 a, Vec3 b) {
  Line3D(camera, a.x, a.y, a.z, b.x, b.y, b.z);
}

// The projection and clipping of Line3D without drawing: returns false when nothing is drawn,
// otherwise the pixel coordinates handed to DrawSegment.
struct PixelSegment {
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
};
bool ProjectSegment(const FlyCamera& camera, Vec3 a, Vec3 b, double maxX, double maxY,
                    PixelSegment& out);
