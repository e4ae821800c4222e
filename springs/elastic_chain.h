// The elastic chain: eight mass points joined by seven damped springs, pinned at both ends, sagging
// under gravity. Each frame runs eight symplectic Euler sub-steps, draws every spring as a band and
// every point as a pair of circles, then puts the point nearest the pointer on it while the left
// button alone is held. Esc ends the program.
#pragma once

#include <array>
#include <cstdint>

#include "springs/vectors.h"

namespace elastic_chain {

constexpr int kCapacity = 129;  // table slots 0..128
constexpr int kPointCount = 8;
constexpr int kSpringCount = 7;
constexpr double kStiffness = 10000;
constexpr double kDamping = 10;
constexpr double kFrameTime = 0.001;
constexpr int kSubSteps = 8;
constexpr double kGravity = 1000;  // pixels per unit time squared, added to acc.y
constexpr double kPickStart = 1e32;

struct ChainPoint {
  Vec2 pos;  // window pixels, y downwards
  Vec2 vel;
  Vec2 acc;     // gathered during one sub-step, cleared once the point is integrated
  double mass;  // 1 free; 0 pinned: no spring accelerations, no gravity
};

struct ChainSpring {
  int32_t a;
  int32_t b;
  double rest;  // pixels
  double k;
  double c;
};

struct State {
  std::array<ChainPoint, kCapacity> points{};
  std::array<int32_t, kCapacity> pointActive{};  // 1: the point is integrated
  std::array<ChainSpring, kCapacity> springs{};
  std::array<int32_t, kCapacity> springActive{};  // 1: the spring acts and is drawn
  double k = 0;
  double c = 0;
  int16_t page = 0;
  int key = 0;  // the last key code read, kept from frame to frame
};

// Fills spring i with ends a and b, stiffness k and damping c; its rest length is the current
// distance of the two points.
void SetChainSpring(State& s, int32_t i, int32_t a, int32_t b, double k, double c);

// The pull f of a spring on its end a (end b receives -f), with the scene's stiffness and damping:
// F = -(c (dv.d) / L + k (L - rest)), f = F d / L - c dv, where d and dv are a's position and
// velocity relative to b and L = |d|. With both ends on the same place the spring has no direction:
// the part along it is left out and only the damping of the relative velocity, -c dv, remains.
Vec2 ChainSpringAccel(const PointState& a, const PointState& b, const ChainSpring& spring);

// One sub-step of length h: every active spring adds its pull to its ends' accelerations (from the
// state before the sub-step), then every active point is integrated, velocity first.
void SubStep(State& s, double h);

// With the left button alone (buttons = 1) the point nearest (x, y) is put there; its velocity and
// acceleration stay. Pinned points take part; on equal distances the lower index wins. Returns
// the chosen index, -1 when none.
int32_t NearestPointPick(State& s, int x, int y, int buttons);

void Setup(State& s);
// One frame; false once Esc was read.
bool Frame(State& s);

}  // namespace elastic_chain

// The program: set-up, frames until Esc, then the window is closed and the process ends.
void ElasticChain();
