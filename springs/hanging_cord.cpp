/*
 * Runs a cord of 51 points joined by springs and hung from a fixed nail. Frame draws cordNow as a
 * polyline from the nail; StepCord then advances every point from cordNow alone into cordNext, and
 * the tables swap. As a result, no point sees a neighbour's new position within a step.
 */
#include "springs/hanging_cord.h"

#include "platform/graph.h"
#include "platform/numbers.h"
#include "platform/runtime.h"
#include "springs/vectors.h"

namespace hanging_cord {

namespace {

// Adds the pull of the link from point p to neighbour n.
void AddLinkPull(const CordPoint& p, const CordPoint& n, long double& fx, long double& fy) {
  const double dx = static_cast<double>(static_cast<long double>(n.x) - p.x);
  const double dy = static_cast<double>(static_cast<long double>(n.y) - p.y);
  if (dx == 0 && dy == 0) return;  // no direction: the link adds nothing
  const double length = VectorLength(Vec2{dx, dy});
  const long double stretch = static_cast<long double>(length) - kRestLength;
  // Each link pulls along its unit direction by its stretch: a neighbour 1.2 away along x adds 0.2
  // to fx, and a link shorter than 1 pushes apart.
  fx += static_cast<long double>(dx) / length * stretch;
  fy += static_cast<long double>(dy) / length * stretch;
}

}  // namespace

void CordForce(const CordTable& now, int i, double& fx, double& fy) {
  long double sx = 0, sy = 0;
  AddLinkPull(now[i], now[i - 1], sx, sy);
  if (i < kPoints - 1) AddLinkPull(now[i], now[i + 1], sx, sy);
  fx = static_cast<double>(sx);
  fy = static_cast<double>(sy + kGravity);
}

void StepCord(State& s) {
  for (int i = 1; i < kPoints; ++i) {
    double fx, fy;
    CordForce(s.cordNow, i, fx, fy);
    const CordPoint& now = s.cordNow[i];
    CordPoint& next = s.cordNext[i];
    // Damped update with one time unit per frame: velocity keeps 0.999 of itself plus 0.2 of the
    // force, and the position moves by the new velocity.
    next.vx =
        static_cast<double>(static_cast<long double>(kRetention) * now.vx + kForceFactor * fx);
    next.vy =
        static_cast<double>(static_cast<long double>(kRetention) * now.vy + kForceFactor * fy);
    next.x = static_cast<double>(static_cast<long double>(now.x) + next.vx);
    next.y = static_cast<double>(static_cast<long double>(now.y) + next.vy);
  }
  s.cordSwap = s.cordNow;
  s.cordNow = s.cordNext;
  s.cordNext = s.cordSwap;
}

void Setup(State& s) {
  OpenGraphWindow(3, 6, "WENDOLISK");
  s.page = 0;
  for (int i = 0; i < kPoints; ++i) {
    // Point i starts at (i / 5, i), so each link is sqrt(1.04), about 1.02: slightly stretched at
    // the start.
    s.cordNow[i] = CordPoint{static_cast<double>(static_cast<long double>(i) / 5), double(i), 0, 0};
    s.cordNext[i] = CordPoint{};
  }
}

bool Frame(State& s) {
  SelectDrawPage(s.page);
  s.page = static_cast<int16_t>(1 - s.page);
  ShowPage(s.page);
  ClearWindow();

  SetDrawColor(ColorFromRGB(255, 255, 255));
  const int nail = WindowMaxX() / 2;
  SetPenPosition(nail, 0);
  for (int i = 1; i < kPoints; ++i) {
    const CordPoint& p = s.cordNow[i];
    const int16_t x =
        static_cast<int16_t>(nail + RoundPixel(static_cast<long double>(kScaleX) * p.x));
    DrawSegmentTo(x, RoundPixel(static_cast<long double>(kScaleY) * p.y));
  }

  // The drawing above shows the state before this frame's step.
  StepCord(s);
  PauseMs(kPauseMs);
  return !KeyWaiting();
}

}  // namespace hanging_cord

void HangingCord() {
  static hanging_cord::State s;
  hanging_cord::Setup(s);
  while (hanging_cord::Frame(s)) {
  }
  CloseGraphWindow();
  EndProgram();
}
