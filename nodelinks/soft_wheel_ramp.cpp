// soft_wheel_ramp: scene building, the per-frame rules, the frame and the main routine.
#include "nodelinks/soft_wheel_ramp.h"

#include <cmath>
#include <cstring>

#include "nodelinks/segment_crossing.h"
#include "platform/frame_key.h"
#include "platform/graph.h"
#include "platform/numbers.h"
#include "platform/runtime.h"
#include "springs/vectors.h"

namespace soft_wheel_ramp {

namespace {

using L = long double;

// The length of (x, y), or 1e-4 for the zero vector, so that no rule divides by zero.
L LengthOr(L x, L y) {
  const double length = static_cast<double>(std::sqrt(x * x + y * y));
  return length == 0 ? 1e-4L : length;
}

void Clamp(WheelBall& b, double maxX, double maxY) {
  if (b.x > maxX - b.radius) b.x = maxX - b.radius;
  if (b.x < b.radius) b.x = b.radius;
  if (b.y > maxY - b.radius) b.y = maxY - b.radius;
  if (b.y < b.radius) b.y = b.radius;
}

void FlipPage(State& s) {
  SelectDrawPage(s.page);
  s.page = 1 - s.page;
  ShowPage(s.page);
  PauseMs(kPauseMs);
  ClearWindow();
}

// Every ball and every spring, all in one colour: yellow while SolidSprings is set, else white.
void DrawWorld(const State& s) {
  SetDrawColor(s.solid_springs != 0 ? ColorFromRGB(255, 255, 0) : ColorFromRGB(255, 255, 255));
  for (int32_t i = 0; i < s.ball_count; ++i) {
    const WheelBall& b = s.balls[i];
    DrawCircle(RoundPixel(b.x), RoundPixel(b.y), RoundPixel(b.radius));
  }
  for (int32_t l = 0; l < s.spring_count; ++l) {
    const WheelBall& a = s.balls[s.springs[l].a];
    const WheelBall& b = s.balls[s.springs[l].b];
    DrawSegment(RoundPixel(a.x), RoundPixel(a.y), RoundPixel(b.x), RoundPixel(b.y));
  }
}

}  // namespace

void PlaceBall(State& s, int32_t i, bool pinned, bool hits_balls, double x, double y, double radius,
               bool hits_links) {
  WheelBall& b = s.balls[i];
  b.x = b.old_x = x;
  b.y = b.old_y = y;
  b.radius = radius;
  b.mass = static_cast<double>(3 * L(radius) + 10);
  b.inv_mass = static_cast<double>(1 / L(b.mass));
  b.retention = kRetention;
  b.pinned = pinned;
  b.hits_balls = hits_balls;
  b.hits_links = hits_links;
}

void PlaceSpring(State& s, int32_t l, int32_t a, int32_t b, uint8_t solid) {
  WheelSpring& sp = s.springs[l];
  sp.a = a;
  sp.b = b;
  sp.rest = VectorDistance({s.balls[a].x, s.balls[a].y}, {s.balls[b].x, s.balls[b].y});
  sp.stiffness = kStiffness;
  sp.strain = 0;
  sp.solid = solid;
}

void BuildWheel(State& s, int n, int step, int spoke_roll, double cx, double cy, double R,
                uint8_t solid) {
  s.spring_count = 0;
  s.ball_count = n;
  for (int i = 0; i < n; ++i) {
    const Vec2 p = RimPoint(i, n, cx, cy, R);
    PlaceBall(s, i, false, true, p.x, p.y, 5, true);
  }
  const bool spokes = spoke_roll > 10;
  if (spokes) {
    PlaceBall(s, n, false, true, cx, cy, 5, true);
    s.ball_count = n + 1;
  }
  RingLinks(n, step, spokes,
            [&s, solid](int32_t a, int32_t b) { PlaceSpring(s, s.spring_count++, a, b, solid); });
}

SceneDraws DrawScene() { return DrawRing(15); }

void BuildScene(State& s, const SceneDraws& d) {
  s.g = kGravity;
  std::memset(static_cast<void*>(s.balls.data()), 0, sizeof s.balls);
  std::memset(static_cast<void*>(s.springs.data()), 0, sizeof s.springs);
  const double maxX = WindowMaxX(), maxY = WindowMaxY();
  BuildWheel(s, d.n, d.step, d.spoke_roll, maxX / 2, maxY / 2, d.radius, s.solid_springs);
  // The ramp: two pinned ends and a solid spring from the lower one to the upper one.
  const int32_t ramp = s.ball_count;
  PlaceBall(s, ramp, true, true, 0, maxY / 2, 5, true);
  PlaceBall(s, ramp + 1, true, true, maxX, maxY, 5, true);
  PlaceSpring(s, s.spring_count++, ramp + 1, ramp, 1);
  // Two loose balls, radius 10 and 20.
  for (int k = 0; k < 2; ++k)
    PlaceBall(s, ramp + 2 + k, false, true, maxX / 2 + 40 * k, maxY / 5, 10 * (k + 1), true);
  // The pendulum: a pinned pivot and a free bob on a solid spring from the bob to the pivot.
  const int32_t pivot = ramp + 4;
  PlaceBall(s, pivot, true, true, maxX / 5, maxY / 5, 10, true);
  PlaceBall(s, pivot + 1, false, true, maxX / 3, maxY / 5, 10, true);
  PlaceSpring(s, s.spring_count++, pivot + 1, pivot, 1);
  s.ball_count = pivot + 2;
}

void NewScene(State& s) {
  SeedRandomFromClock();
  BuildScene(s, DrawScene());
}

void CollideBalls(State& s, int32_t i, int32_t j) {
  WheelBall& bi = s.balls[i];
  WheelBall& bj = s.balls[j];
  if (i == j || bi.hits_balls == 0 || bj.hits_balls == 0) return;
  const L dx = L(bi.x) - bj.x, dy = L(bi.y) - bj.y;
  const L D = LengthOr(dx, dy);
  if (!(D <= L(bi.radius) + bj.radius)) return;
  L push = (L(bi.radius) + bj.radius - D) * 0.5L;
  const L nx = dx / D, ny = dy / D;
  if (bi.pinned != 0 || bj.pinned != 0) push = 2 * push;
  if (bi.pinned == 0) {
    bi.x = static_cast<double>(bi.x + push * nx);
    bi.y = static_cast<double>(bi.y + push * ny);
  }
  if (bj.pinned == 0) {
    bj.x = static_cast<double>(bj.x - push * nx);
    bj.y = static_cast<double>(bj.y - push * ny);
  }
}

void CollideBallSpring(State& s, int32_t i, int32_t l) {
  const WheelSpring& sp = s.springs[l];
  WheelBall& ball = s.balls[i];
  if (i == sp.a || i == sp.b || ball.hits_links == 0 || sp.solid == 0) return;
  WheelBall& a = s.balls[sp.a];
  WheelBall& b = s.balls[sp.b];

  // Swept test: a ball whose last move, no longer than its radius along each axis, crossed the
  // spring is put 2 pixels back along the move, on its own side, and its velocity halved.
  if (std::fabs(ball.old_x - ball.x) <= ball.radius &&
      std::fabs(ball.old_y - ball.y) <= ball.radius) {
    double px, py;
    if (SegmentCrossing(a.x, a.y, b.x, b.y, ball.old_x, ball.old_y, ball.x, ball.y, px, py)) {
      const L mx = L(ball.x) - ball.old_x, my = L(ball.y) - ball.old_y;
      const L m = LengthOr(mx, my);
      ball.x = static_cast<double>(px - 2 * (mx / m));
      ball.y = static_cast<double>(py - 2 * (my / m));
      ball.old_x = static_cast<double>((L(ball.old_x) + ball.x) / 2);
      ball.old_y = static_cast<double>((L(ball.old_y) + ball.y) / 2);
    }
  }

  // Capsule push: a ball within its radius of the spring is pushed off it and the spring's ends
  // are pushed the other way, shared by where along the spring the ball touches.
  const L ex0 = L(a.x) - b.x, ey0 = L(a.y) - b.y;
  const L length = LengthOr(ex0, ey0);
  const L ex = ex0 / length, ey = ey0 / length;
  L along = (L(a.x) - ball.x) * ex + (L(a.y) - ball.y) * ey;
  if (along < 0) along = 0;
  if (along > length) along = length;
  const L qx = a.x - along * ex, qy = a.y - along * ey;
  L nx = qx - ball.x, ny = qy - ball.y;
  const L dist = LengthOr(nx, ny);
  if (dist > ball.radius) return;
  nx = nx / dist;
  ny = ny / dist;
  L pen = ball.radius - dist;
  if (ball.pinned == 0) {
    ball.x = static_cast<double>(ball.x - pen * nx);
    ball.y = static_cast<double>(ball.y - pen * ny);
  } else {
    pen = 4 * pen;
  }
  const L t = along / length;
  if (a.pinned == 0) {
    const L wa = b.pinned != 0 ? 1 : 1 - t;
    a.x = static_cast<double>(a.x + 0.5L * pen * wa * nx);
    a.y = static_cast<double>(a.y + 0.5L * pen * wa * ny);
  }
  if (b.pinned == 0) {
    const L wb = a.pinned != 0 ? 1 : t;
    b.x = static_cast<double>(b.x + 0.5L * pen * wb * nx);
    b.y = static_cast<double>(b.y + 0.5L * pen * wb * ny);
  }
}

void MoveBall(State& s, int32_t i) {
  WheelBall& b = s.balls[i];
  const int mx = MouseX(), my = MouseY(), buttons = MouseButtons();
  if (buttons == 1) {
    const L dx = L(mx) - b.x, dy = L(my) - b.y;
    if (std::sqrt(dx * dx + dy * dy) <= L(b.radius) + 5) {  // pinned balls are grabbed too
      b.x = b.old_x = mx;
      b.y = b.old_y = my;
    }
  }
  if (b.pinned != 0) return;
  const double x = b.x, y = b.y;
  b.x = static_cast<double>(x + (L(x) - b.old_x) * b.retention);
  b.y = static_cast<double>(y + (L(y) - b.old_y) * b.retention + s.g);
  b.old_x = x;
  b.old_y = y;
}

void RelaxSpring(State& s, int32_t l) {
  WheelSpring& sp = s.springs[l];
  WheelBall& a = s.balls[sp.a];
  WheelBall& b = s.balls[sp.b];
  if (a.pinned != 0 && b.pinned != 0) return;
  const L dx = L(a.x) - b.x, dy = L(a.y) - b.y;
  const L length = LengthOr(dx, dy);
  sp.strain = static_cast<double>((sp.rest - length) / length);
  const L w = 1 / (L(a.inv_mass) + b.inv_mass);
  if (a.pinned == 0) {
    const L k = w * a.inv_mass * sp.stiffness * sp.stiffness * sp.strain;
    a.x = static_cast<double>(a.x + k * dx);
    a.y = static_cast<double>(a.y + k * dy);
  }
  if (b.pinned == 0) {
    const L k = w * b.inv_mass * sp.stiffness * sp.stiffness * sp.strain;
    b.x = static_cast<double>(b.x - k * dx);
    b.y = static_cast<double>(b.y - k * dy);
  }
}

void StepPhysics(State& s) {
  const double maxX = WindowMaxX(), maxY = WindowMaxY();
  for (int32_t i = 0; i < s.ball_count; ++i) {
    for (int32_t j = 0; j < s.ball_count; ++j) CollideBalls(s, i, j);
    for (int32_t l = 0; l < s.spring_count; ++l) CollideBallSpring(s, i, l);
    MoveBall(s, i);
    Clamp(s.balls[i], maxX, maxY);  // pinned balls too; the old position stays
  }
  for (int32_t l = 0; l < s.spring_count; ++l) RelaxSpring(s, l);
}

void Setup(State& s) {
  OpenGraphWindow(3, 6, "DRAMELKO");
  s.page = 0;
  s.solid_springs = 0;
  s.key = 0;
  NewScene(s);
}

bool Frame(State& s) {
  StepPhysics(s);
  FlipPage(s);
  DrawWorld(s);

  s.key = ReadFrameKey();
  if (s.key == 32) {
    while (KeyWaiting()) NextKey();  // codes queued behind Space are dropped
    s.solid_springs = s.solid_springs != 0 ? 0 : 1;
  }
  if (s.key == 13) NewScene(s);
  return s.key != 27;
}

}  // namespace soft_wheel_ramp

void SoftWheelRamp() {
  static soft_wheel_ramp::State s;
  soft_wheel_ramp::Setup(s);
  while (soft_wheel_ramp::Frame(s)) {
  }
  CloseGraphWindow();
  EndProgram();
}
