// burst_cloud: a cloud of 3501 points that bursts out from a centre 5 units in front of the eye
// while it falls, plotted as single white pixels in perspective and replayed every 167 frames. No
// tables: each frame works every point out afresh from its index and the time. Any key ends the
// program at the end of the frame.
#pragma once

#include <cstdint>

namespace burst_cloud {

constexpr int32_t kLastPoint = 3500;  // points 0 to 3500
// (3 - sqrt 5) / 2: 2 pi g is the golden angle.
constexpr double kGolden = 0.38196601125010515;
constexpr long double kTimeStep = 0.03L;
constexpr double kBurstEnd = 5;  // a burst ends with the first t above it
constexpr int kPauseMs = 10;

struct State {
  double t = 0;  // time of the burst, 0 at its start
  double f = 0;  // focal length: half the window width
  int32_t page = 0;
};

// The point i of the cloud at time t, eye at the origin looking along +z.
struct CloudPoint {
  double x = 0, y = 0, z = 0;
};
CloudPoint CloudPosition(int32_t i, double t);

// The pixel of a cloud point about the window centre (hx, hy) with focal length f. False for a
// point at or behind the eye's plane (z <= 0) and for one whose pixel lies outside the 16-bit
// range of pixel coordinates (just in front of the eye and off the axis): neither is plotted.
bool CloudPixel(const CloudPoint& p, double f, double hx, double hy, int& x, int& y);

// Plots every point of the cloud at time t into the drawing page.
void PlotCloud(double t, double f);

void Setup(State& s);
// One frame; false once a key waits at its end (the key stays in the buffer).
bool Frame(State& s);

}  // namespace burst_cloud

void BurstCloud();
