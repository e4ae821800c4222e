// The hanging cord: 51 points hung from a nail, joined by springs of rest length 1, fall from a
// slanted start and swing under gravity. Each frame computes every new state from the old one into
// a second table, which then trades places with the current one. Drawn as a white polyline from
// the top centre of the window, 5 px a unit across and 2 px a unit down. Any key ends the program.
#pragma once

#include <array>
#include <cstdint>

namespace hanging_cord {

constexpr int kPoints = 51;  // 0 (the nail) to 50
constexpr double kRestLength = 1;
constexpr double kGravity = 0.1;
constexpr double kRetention = 0.999;
constexpr double kForceFactor = 0.2;
constexpr double kScaleX = 5;
constexpr double kScaleY = 2;
constexpr int kPauseMs = 5;

// In cord units, x across and y down; one time unit a frame.
struct CordPoint {
  double x = 0;
  double y = 0;
  double vx = 0;
  double vy = 0;
};

using CordTable = std::array<CordPoint, kPoints>;

struct State {
  CordTable cordNow{};   // entry 0 is the nail at (0, 0), never computed
  CordTable cordNext{};  // the state being computed; entry 0 stays all zero
  CordTable cordSwap{};  // the two trade contents through it
  int16_t page = 0;
};

// The pull on point i (1 to 50) from its neighbours in `now` (only point 49 for point 50), plus
// gravity: the sum of (d / L)(L - 1) over the links, d = neighbour - point. A link whose ends lie
// on the same place has no direction and adds nothing.
void CordForce(const CordTable& now, int i, double& fx, double& fy);

// Points 1 to 50 from cordNow into cordNext, then the tables trade contents.
void StepCord(State& s);

void Setup(State& s);
// One frame; false once a key waits (it is not taken).
bool Frame(State& s);

}  // namespace hanging_cord

// The program: set-up, frames until a key waits, then the window is closed and the process ends.
void HangingCord();
