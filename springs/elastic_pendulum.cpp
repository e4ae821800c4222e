/*
 * Simulates one bob on a damped spring tied to a fixed pivot. Each Frame flips the display pages
 * and advances the bob by four sub-steps of dt / 4, using whichever integrator State::integrator
 * selects. It then shifts the trail, draws, and reads one key that can switch the integrator, kick
 * the bob or nudge it. PendulumSpringAccel is the single force model: both steppers call it,
 * Runge-Kutta through StageDerivative, so a change to the spring changes both. Arithmetic widens
 * to long double and rounds back to double at each assignment.
 */
#include "springs/elastic_pendulum.h"

#include "platform/frame_key.h"
#include "platform/graph.h"
#include "platform/numbers.h"
#include "platform/runtime.h"

namespace elastic_pendulum {

Vec2 PendulumSpringAccel(const PointState& anchor, const PointState& body) {
  const Vec2 d = VectorSub(body.pos, anchor.pos);
  const Vec2 dv = VectorSub(body.vel, anchor.vel);
  if (d.x == 0 && d.y == 0) return Vec2{0, 0};
  const double length = VectorLength(d);
  // The dot product of relative velocity and offset; divided by length below, it becomes the rate
  // at which the spring lengthens, so the damping term resists stretching and shrinking alike.
  const long double stretchSpeed =
      static_cast<long double>(dv.x) * d.x + static_cast<long double>(dv.y) * d.y;
  // A negative force pulls toward the anchor. At set-up the bob is 260 from the pivot and moves
  // sideways, so the stretch speed is 0 and force = -(100000 * (260 - 150)) = -1.1e7, giving
  // acceleration (0, -1.1e7), straight back at the pivot.
  const double force =
      static_cast<double>(-(kDamping * stretchSpeed / length +
                            kStiffness * (static_cast<long double>(length) - kRestLength)));
  return Vec2{static_cast<double>(static_cast<long double>(force) * d.x / length),
              static_cast<double>(static_cast<long double>(force) * d.y / length)};
}

Rate StageDerivative(const PointState& anchor, const PointState& y, double s, const Rate& prev) {
  const long double ls = s;
  PointState z;
  // With s = 0 and a zero prev, z is y itself, which is how RungeKutta4Step obtains k1.
  z.pos.x = static_cast<double>(y.pos.x + ls * prev.posX);
  z.pos.y = static_cast<double>(y.pos.y + ls * prev.posY);
  z.vel.x = static_cast<double>(y.vel.x + ls * prev.velX);
  z.vel.y = static_cast<double>(y.vel.y + ls * prev.velY);
  const Vec2 a = PendulumSpringAccel(anchor, z);
  return Rate{z.vel.x, z.vel.y, a.x, a.y};
}

void SymplecticEulerStep(PointState& bob, const PointState& pivot, double h) {
  const Vec2 a = PendulumSpringAccel(pivot, bob);
  // Velocity is updated first and the position then uses the new velocity; that ordering is what
  // makes the step symplectic.
  bob.vel.x = static_cast<double>(bob.vel.x + static_cast<long double>(h) * a.x);
  bob.vel.y = static_cast<double>(bob.vel.y + static_cast<long double>(h) * a.y);
  bob.pos.x = static_cast<double>(bob.pos.x + static_cast<long double>(h) * bob.vel.x);
  bob.pos.y = static_cast<double>(bob.pos.y + static_cast<long double>(h) * bob.vel.y);
}

namespace {
// y + h ((k2 + k3) 2 + k1 + k4) / 6 for one component.
double RungeKuttaSum(double y, double h, double k1, double k2, double k3, double k4) {
  const long double lh = h;
  return static_cast<double>(y + lh * ((static_cast<long double>(k2) + k3) * 2 + k1 + k4) / 6);
}
}  // namespace

void RungeKutta4Step(PointState& bob, const PointState& pivot, double h) {
  // k2 and k3 are taken at the half step and k4 at the full step, each built from the previous
  // stage's rates. All four start from the unchanged bob, which is overwritten only afterwards.
  const double half = static_cast<double>(static_cast<long double>(h) / 2);
  const Rate k1 = StageDerivative(pivot, bob, 0, Rate{});
  const Rate k2 = StageDerivative(pivot, bob, half, k1);
  const Rate k3 = StageDerivative(pivot, bob, half, k2);
  const Rate k4 = StageDerivative(pivot, bob, h, k3);
  bob.pos.x = RungeKuttaSum(bob.pos.x, h, k1.posX, k2.posX, k3.posX, k4.posX);
  bob.pos.y = RungeKuttaSum(bob.pos.y, h, k1.posY, k2.posY, k3.posY, k4.posY);
  bob.vel.x = RungeKuttaSum(bob.vel.x, h, k1.velX, k2.velX, k3.velX, k4.velX);
  bob.vel.y = RungeKuttaSum(bob.vel.y, h, k1.velY, k2.velY, k3.velY, k4.velY);
}

void UpdateTrail(State& s) {
  s.trailX[0] = s.bob.pos.x;
  s.trailY[0] = s.bob.pos.y;
  // From the top down, so the last copy carries the new entry 0 into entry 1.
  for (int i = 1; i < kTrailLength; ++i) {
    s.trailX[kTrailLength - i] = s.trailX[kTrailLength - 1 - i];
    s.trailY[kTrailLength - i] = s.trailY[kTrailLength - 1 - i];
  }
}

namespace {

void DrawTrail(const State& s) {
  // The pen starts on the oldest entry, so the first segment has zero length and each later one
  // joins an older point to the next newer one.
  SetPenPosition(RoundPixel(s.trailX[kTrailLength - 1]), RoundPixel(s.trailY[kTrailLength - 1]));
  // Fades from grey 1 (oldest) to white (newest).
  for (int i = kTrailLength - 1; i >= 0; --i) {
    // For i = 64: 255 - 16320 / 256 = 191.25, which rounds to grey 191.
    const int grey = static_cast<int>(RoundInt(255 - static_cast<long double>(255 * i) / 256));
    SetDrawColor(ColorFromRGB(grey, grey, grey));
    DrawSegmentTo(RoundPixel(s.trailX[i]), RoundPixel(s.trailY[i]));
  }
}

void DrawLabel(const State& s) {
  SelectTextFont(0, 0, 2);
  SetTextAlignment(0, 0);
  SetDrawColor(ColorFromRGB(255, 255, 255));
  DrawTextAt(10, 10,
             s.integrator == kSymplecticEuler ? "INTEGRARE EULER" : "INTEGRARE RUNGE KUTTA");
}

// Reads the frame's key and applies it; every key, even one without an action, runs the nudge.
void ReadKeysAndPush(State& s) {
  s.key = ReadFrameKey();
  Vec2 push = ArrowPush(s.key);
  switch (s.key) {
    case 13:
      s.integrator = (s.integrator + 1) % 2;
      break;
    case 32: {
      // Space (32): the outward unit vector from the window centre replaces the arrow push, so the
      // kick adds 5000 along it and the shared nudge below adds 10 more, 5010 in all.
      const Vec2 centre = MakeVector(WindowMaxX() / 2.0, WindowMaxY() / 2.0);
      const Vec2 out = VectorSub(s.bob.pos, centre);
      const double length = VectorDistance(s.bob.pos, centre);
      if (length != 0) {  // on the centre there is no outward direction: no kick
        push.x = static_cast<double>(static_cast<long double>(out.x) / length);
        push.y = static_cast<double>(static_cast<long double>(out.y) / length);
      }
      s.bob.vel.x =
          static_cast<double>(s.bob.vel.x + static_cast<long double>(kKickSpeed) * push.x);
      s.bob.vel.y =
          static_cast<double>(s.bob.vel.y + static_cast<long double>(kKickSpeed) * push.y);
      break;
    }
    default:
      break;
  }
  s.bob.vel.x = static_cast<double>(s.bob.vel.x + static_cast<long double>(kNudgeSpeed) * push.x);
  s.bob.vel.y = static_cast<double>(s.bob.vel.y + static_cast<long double>(kNudgeSpeed) * push.y);
}

}  // namespace

void Setup(State& s) {
  OpenGraphWindow(3, 4, "ZEPHORINDA");
  s.page = 0;
  s.dt = static_cast<double>(1.0L / 60);
  s.integrator = kSymplecticEuler;
  s.key = 0;
  const double centreX = WindowMaxX() / 2.0;
  const double centreY = WindowMaxY() / 2.0;
  // Starts stretched to 260, below the last client row, moving sideways.
  s.bob = MakePointState(MakeVector(centreX, centreY + 260), MakeVector(50, 0));
  s.pivot = MakePointState(MakeVector(centreX, centreY), MakeVector(0, 0));
  // Filling the whole trail with the start position keeps the first frames from drawing segments
  // back to the zeroed entries at (0, 0).
  s.trailX.fill(s.bob.pos.x);
  s.trailY.fill(s.bob.pos.y);
}

bool Frame(State& s) {
  // Shows the page drawn in the last frame and selects the other one for drawing, so each picture
  // is built off screen.
  ShowPage(s.page);
  s.page = static_cast<int16_t>(1 - s.page);
  SelectDrawPage(s.page);
  ClearWindow();

  const double h = s.dt / kSubSteps;
  for (int i = 0; i < kSubSteps; ++i) {
    if (s.integrator == kSymplecticEuler)
      SymplecticEulerStep(s.bob, s.pivot, h);
    else
      RungeKutta4Step(s.bob, s.pivot, h);
  }
  UpdateTrail(s);

  SpringBand(s.pivot.pos, s.bob.pos, kBandWidth);
  DrawTrail(s);
  SetDrawColor(ColorFromRGB(255, 255, 0));
  DrawCircle(RoundPixel(s.bob.pos.x), RoundPixel(s.bob.pos.y), 4);
  SetDrawColor(ColorFromRGB(255, 0, 0));
  DrawCircle(RoundPixel(s.pivot.pos.x), RoundPixel(s.pivot.pos.y), 3);
  DrawLabel(s);  // names this frame's integrator: an Enter read below shows from the next frame

  // Keys are read after the steps and drawing, so a kick or nudge affects the velocity only from
  // the next frame's steps.
  ReadKeysAndPush(s);
  PauseMs(kPauseMs);
  return s.key != 27;
}

}  // namespace elastic_pendulum

void ElasticPendulum() {
  static elastic_pendulum::State s;
  elastic_pendulum::Setup(s);
  while (elastic_pendulum::Frame(s)) {
  }
  CloseGraphWindow();
  EndProgram();
}
