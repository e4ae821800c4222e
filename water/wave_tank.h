// wave_tank: the water of a square tank as a 150 x 150 height field, one step a frame, shown as a
// white perspective wireframe through the flying camera, with 20 light-red balls that slide down
// the slopes of the water, and as a grey top view in the window's top-left corner. The left button
// alone on the top view raises the water under the pointer; the right-button drag turns the camera,
// the held arrows, A and Z fly it. Holding Esc ends the program.
#pragma once

#include <array>
#include <cstdint>

#include "points3d/fly_camera.h"

namespace wave_tank {

constexpr int16_t kSize = 150;  // rows and columns of the tank; row 0, row 149, column 0 and
                                // column 149 are the fixed rim
constexpr int32_t kCells = kSize * kSize;
constexpr int16_t kBalls = 20;
constexpr double kPokeHeight = 2.0;
constexpr double kDamping = 0.99;
constexpr double kBallRadius = 2.0;
constexpr int kSphereCircles = 10;
constexpr double kBallGap = 4;  // centre distance below which two balls push each other apart
constexpr FlyCameraSettings kCamera = WaveTankFly;

// A ball is held where every cell its height and slope read exists: there rnd(x - 0.5) and
// rnd(y - 0.5) stay within 3..146 and rnd(x) and rnd(y) within 0..148.
constexpr double kBallLow = 3.5;
constexpr double kBallHigh = 146.5;

// Cell (r, c) is entry 150 r + c.
using HeightField = std::array<double, kCells>;
using VelocityField = std::array<double, kCells>;

struct FloatBall {
  double x = 0;  // along the columns, in cell units
  double y = 0;  // along the rows
};
using FloatBalls = std::array<FloatBall, kBalls>;

// The downhill direction under a ball: sums of central differences over the 7 x 7 cells about it.
struct Slope {
  double gx = 0;
  double gy = 0;
};

struct State {
  HeightField height;
  VelocityField velocity;
  FloatBalls balls;
  FlyCamera camera;
  int16_t page = 0;
};

inline int32_t Cell(int r, int c) { return kSize * r + c; }

void Setup(State& s);
bool Frame(State& s);

// Frame pieces, in the order Frame runs them.
// With the left button alone and 5 < x < 145, 5 < y < 145: the cell (row y, column 150 - x) and its
// four neighbours get height 2.0; their velocities stay.
void WavePoke(State& s, int x, int y, int buttons);
// Pass 1 adds every velocity to its height; pass 2 pulls every interior velocity towards the mean
// of the four neighbours' heights and damps it.
void WaveStep(State& s);
// The surface as white polylines along the rows with a tick toward the next row at every cell,
// every segment drawn as Line3D draws it (a point shared by segments is projected once).
void TankMesh(const State& s);
// The height of the plane through the ball's nearest cell and its neighbours in the next column
// and the next row.
double BallHeight(const State& s, const FloatBall& ball);
Slope SlopeWindow(const State& s, const FloatBall& ball);
// Draws ball k where it is, then moves it half its slope along each axis it may still move on.
void BallStep(State& s, int16_t k);
// Every overlapping pair of balls is pushed apart, each ball by half the overlap; two balls at one
// point are pushed apart along x. Afterwards every ball is held in the readable band.
void BallSeparation(State& s);
// Rows 1..148 as grey pixels (150 - c, r), height 1 white, clamped to black and white, the rim
// columns black.
void TopView(const State& s);

}  // namespace wave_tank

void WaveTank();
