/*
 * Builds and runs a Verlet soft-body scene. Points, springs and bodies live in fixed tables in
 * State, and each body holds indices into the shared point and spring tables. Frame reads the
 * mouse and key, then integrates, clamps to the walls, relaxes the springs once, refreshes the
 * centroids and collides every ordered pair of bodies. Centroids must be refreshed after the last
 * point move and before CollisionPass, because SeparatingAxisCollision orients its normal and
 * picks its vertex by them. Velocity is never stored: it is position minus old position, so any
 * direct move of x or y also changes it.
 */
#include "springs/soft_bodies.h"

#include <cmath>
#include <utility>

#include "platform/frame_key.h"
#include "platform/graph.h"
#include "platform/numbers.h"
#include "platform/runtime.h"
#include "springs/vectors.h"

namespace soft_bodies {

namespace {
constexpr long double kPi = 3.14159265358979323846264338327950288L;

Vec2 Position(const BodyPoint& p) { return MakeVector(p.x, p.y); }
}  // namespace

int32_t AddBodyPoint(State& s, double x, double y) {
  const int32_t i = s.pointCount;
  // Old position equals the new one, so the point starts at rest. Its owner is the body under
  // construction, since bodyCount grows only when a builder returns.
  s.points[i] = BodyPoint{x, y, x, y, 0, 0, s.bodyCount};
  ++s.pointCount;
  return i;
}

int32_t AddBodySpring(State& s, int32_t a, int32_t b, int32_t body) {
  const int32_t i = s.springCount;
  s.springs[i] =
      BodySpring{a, b, body, VectorDistance(Position(s.points[b]), Position(s.points[a]))};
  ++s.springCount;
  return i;
}

namespace {
// Appends a spring between entries i and j of the body's own point list.
void AddBodyLink(State& s, SoftBody& body, int32_t i, int32_t j) {
  body.springs[body.spring_count++] = AddBodySpring(s, body.points[i], body.points[j], s.bodyCount);
}
}  // namespace

int32_t AddRoundBody(State& s, int32_t n, double cx, double cy, double r) {
  SoftBody& body = s.bodies[s.bodyCount];
  body.point_count = 0;
  body.spring_count = 0;
  for (int32_t i = 0; i < n; ++i) {
    // With divisor n - 1, the last point lands at angle 2π, on top of the first; for n = 21 the
    // points are 18 degrees apart.
    const long double angle = 2 * i * kPi / (n - 1);
    body.points[body.point_count++] = AddBodyPoint(s, static_cast<double>(cx + r * std::cos(angle)),
                                                   static_cast<double>(cy + r * std::sin(angle)));
  }
  // For n = 21 this makes 20 ring links and 11 cross links (0-10 up to 10-20). With the closing
  // link below, that is 32 springs.
  for (int32_t i = 0; i <= n - 2; ++i) {
    AddBodyLink(s, body, i, i + 1);
    if (i < n / 2.0L) AddBodyLink(s, body, i, i + (n - 1) / 2);
  }
  AddBodyLink(s, body, 0, n - 2);
  return s.bodyCount++;
}

int32_t AddBoxBody(State& s, double x, double y, double w, double h) {
  SoftBody& body = s.bodies[s.bodyCount];
  body.point_count = 0;
  body.spring_count = 0;
  const double right = static_cast<double>(static_cast<long double>(x) + w);
  const double bottom = static_cast<double>(static_cast<long double>(y) + h);
  for (const auto& [px, py] : {std::pair{x, y}, {right, y}, {right, bottom}, {x, bottom}})
    body.points[body.point_count++] = AddBodyPoint(s, px, py);
  for (const auto& [i, j] : {std::pair{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}, {1, 3}})
    AddBodyLink(s, body, i, j);
  return s.bodyCount++;
}

void PickNearestPoint(State& s) {
  if (s.buttons == 0) return;
  int32_t best = -1;
  double bestDistance = kPickDistance;
  const Vec2 mouse = MakeVector(s.mouseX, s.mouseY);
  for (int32_t i = 0; i < s.pointCount; ++i) {
    const double d = VectorDistance(Position(s.points[i]), mouse);
    // Strict less-than: on a tie the lower index wins, and a point exactly 1000 away is never
    // picked.
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  if (best < 0) return;
  BodyPoint& p = s.points[best];
  // Moving the old position as well zeroes the point's velocity, so the point is held still under
  // the pointer.
  p.x = p.old_x = s.mouseX;
  p.y = p.old_y = s.mouseY;
  p.acc_x = p.acc_y = 0;
}

void ReadPushKey(State& s) {
  s.key = static_cast<uint8_t>(ReadFrameKey());
  // The unit push times the step: exact, and +0 on the axis the key does not move along.
  const Vec2 push = ArrowPush(s.key);
  s.pushX = kPushStep * push.x;
  s.pushY = kPushStep * push.y;
}

void ApplyGravityAndPush(State& s) {
  for (int32_t i = 0; i < s.pointCount; ++i) {
    BodyPoint& p = s.points[i];
    // Assigned, not added: gravity is the only acceleration along y each frame.
    p.acc_y = kGravity;
    if (p.body == s.pushedBody) {
      // The push moves x and y but not old_x and old_y, so Verlet keeps it as velocity. A held
      // right arrow (push 2) adds 0.02 per frame to each point's step along x.
      p.x = static_cast<double>(p.x + static_cast<long double>(kPushScale) * s.pushX);
      p.y = static_cast<double>(p.y + static_cast<long double>(kPushScale) * s.pushY);
    }
  }
}

void VerletStep(State& s) {
  for (int32_t i = 0; i < s.pointCount; ++i) {
    BodyPoint& p = s.points[i];
    // Position Verlet with h = 0.5: from rest under gravity 0.005, a point falls 0.25 * 0.005 =
    // 0.00125 in its first step.
    const double nx =
        static_cast<double>(2 * static_cast<long double>(p.x) - p.old_x + kStepSquared * p.acc_x);
    const double ny =
        static_cast<double>(2 * static_cast<long double>(p.y) - p.old_y + kStepSquared * p.acc_y);
    p.old_x = p.x;
    p.old_y = p.y;
    p.x = nx;
    p.y = ny;
  }
}

void WallClamp(State& s) {
  for (int32_t i = 0; i < s.pointCount; ++i) {
    BodyPoint& p = s.points[i];
    // Only the current position is clamped; the old position stays, so the next step's motion is
    // measured from the wall.
    if (p.x < s.leftWall) p.x = s.leftWall;
    if (p.x > s.rightWall) p.x = s.rightWall;
    if (p.y < s.topWall) p.y = s.topWall;
    if (p.y > s.floor) p.y = s.floor;
  }
}

void ConstraintRelaxation(State& s) {
  // A single pass in which each spring sees the moves made by the springs before it, so spring
  // order affects the result.
  for (int32_t i = 0; i < s.springCount; ++i) {
    const BodySpring& spring = s.springs[i];
    BodyPoint& a = s.points[spring.a];
    BodyPoint& b = s.points[spring.b];
    const long double dx = static_cast<long double>(b.x) - a.x;
    const long double dy = static_cast<long double>(b.y) - a.y;
    const long double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0) continue;  // both ends on one place: no direction to move them along
    // Each end moves half the error along the spring: a rest length of 30 stretched to 33 moves
    // both ends 1.5 toward each other.
    const long double error = length - spring.rest;
    const long double mx = 0.5L * error * dx / length;
    const long double my = 0.5L * error * dy / length;
    a.x = static_cast<double>(a.x + mx);
    a.y = static_cast<double>(a.y + my);
    b.x = static_cast<double>(b.x - mx);
    b.y = static_cast<double>(b.y - my);
  }
}

void UpdateCentroids(State& s) {
  for (int32_t i = 0; i < s.bodyCount; ++i) {
    SoftBody& body = s.bodies[i];
    long double sx = 0, sy = 0;
    for (int32_t k = 0; k < body.point_count; ++k) {
      sx += s.points[body.points[k]].x;
      sy += s.points[body.points[k]].y;
    }
    body.centre_x = static_cast<double>(sx / body.point_count);
    body.centre_y = static_cast<double>(sy / body.point_count);
  }
}

void CollisionPass(State& s) {
  for (int32_t i = 0; i < s.bodyCount; ++i)
    for (int32_t j = 0; j < s.bodyCount; ++j)
      if (j != i) SeparatingAxisCollision(s, i, j);
}

void Setup(State& s) {
  OpenGraphWindow(3, 6, "YSTRAVON");
  // Resets every table and count after the window opens, so the window size can then set the right
  // wall and the floor; the left and top walls keep their default of 10.
  s = State{};
  s.rightWall = WindowMaxX() - 10;
  s.floor = WindowMaxY() - 50;

  double x = s.leftWall;
  double y = static_cast<double>(static_cast<long double>(WindowMaxY()) * 82 / 100);
  // Boxes of side 30 are laid left to right from the left wall at 82% of the height. When the next
  // box would pass the right wall, the row restarts one box lower.
  for (int k = 0; k < 10; ++k) {
    AddBoxBody(s, x, y, kBoxSide, kBoxSide);
    x = static_cast<double>(x + static_cast<long double>(kBoxSide));
    if (static_cast<long double>(x) + kBoxSide > s.rightWall) {
      x = s.leftWall;
      y = static_cast<double>(y + static_cast<long double>(kBoxSide));
    }
  }
  const double roundY = static_cast<double>(static_cast<long double>(WindowMaxY()) * 70 / 100);
  // Bodies 0 to 9 are the boxes, so the 21-point body gets index 10 and the 11-point body index
  // 11. These indices pick the pushed body and the drawing colours.
  s.pushedBody =
      AddRoundBody(s, 21, static_cast<double>(static_cast<long double>(WindowMaxX()) * 20 / 100),
                   roundY, kRoundRadius);
  s.smallRoundBody =
      AddRoundBody(s, 11, static_cast<double>(static_cast<long double>(WindowMaxX()) * 40 / 100),
                   roundY, kRoundRadius);
}

void Draw(const State& s) {
  SetDrawColor(ColorFromRGB(0, 128, 0));
  DrawSegment(RoundPixel(s.leftWall), RoundPixel(s.floor), RoundPixel(s.rightWall),
              RoundPixel(s.floor));

  const Color pushed = ColorFromRGB(144, 238, 144);
  const Color small = ColorFromRGB(173, 216, 230);
  const Color other = ColorFromRGB(255, 0, 0);
  for (int32_t i = 0; i < s.bodyCount; ++i) {
    const SoftBody& body = s.bodies[i];
    // The builders join only a body's own points, so every spring of body i starts on a point of
    // body i: one colour for the whole body.
    SetDrawColor(i == s.pushedBody ? pushed : i == s.smallRoundBody ? small : other);
    for (int32_t k = 0; k < body.spring_count; ++k) {
      const BodySpring& spring = s.springs[body.springs[k]];
      const BodyPoint& a = s.points[spring.a];
      const BodyPoint& b = s.points[spring.b];
      const int16_t bx = RoundPixel(b.x), by = RoundPixel(b.y);
      DrawSegment(RoundPixel(a.x), RoundPixel(a.y), bx, by);
      DrawCircle(bx, by, 3);
    }
  }

  SetDrawColor(ColorFromRGB(255, 255, 0));
  // Stays -1 until the first resolved contact; after that the ring stays on the last contact
  // vertex, even when no pair touches.
  if (s.contactVertex != -1) {
    const BodyPoint& v = s.points[s.contactVertex];
    DrawCircle(RoundPixel(v.x), RoundPixel(v.y), 10);
  }
}

bool Frame(State& s) {
  SelectDrawPage(s.page);
  s.page = static_cast<int16_t>(1 - s.page);
  ShowPage(s.page);

  s.mouseX = MouseX();
  s.mouseY = MouseY();
  s.buttons = MouseButtons();
  PickNearestPoint(s);
  ReadPushKey(s);
  ApplyGravityAndPush(s);
  VerletStep(s);

  WallClamp(s);
  ConstraintRelaxation(s);
  UpdateCentroids(s);
  CollisionPass(s);

  // Cleared after the physics, just before drawing, on the page selected at the top of the frame.
  ClearWindow();
  Draw(s);
  return s.key != 27;
}

}  // namespace soft_bodies

void SoftBodies() {
  static soft_bodies::State s;
  soft_bodies::Setup(s);
  while (soft_bodies::Frame(s)) {
  }
  CloseGraphWindow();
  EndProgram();
}
