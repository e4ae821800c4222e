/*
 * Simulates and draws the chain. Setup lays the points in a row, joins neighbours by springs whose
 * rest lengths are those starting gaps, and pins both ends. Each Frame runs the sub-steps, draws,
 * then lets the pointer drag the nearest point. In each sub-step, SubStep gathers every spring's
 * pull through ChainSpringAccel before it integrates any point. Springs reach their points through
 * the shared State tables, by the indices a and b.
 */
#include "springs/elastic_chain.h"

#include "platform/graph.h"
#include "platform/numbers.h"
#include "platform/runtime.h"

namespace elastic_chain {

void SetChainSpring(State& s, int32_t i, int32_t a, int32_t b, double k, double c) {
  ChainSpring& spring = s.springs[i];
  spring.a = a;
  spring.b = b;
  spring.k = k;
  spring.c = c;
  spring.rest = VectorDistance(s.points[a].pos, s.points[b].pos);
}

Vec2 ChainSpringAccel(const PointState& a, const PointState& b, const ChainSpring& spring) {
  const Vec2 d = VectorSub(a.pos, b.pos);
  const Vec2 dv = VectorSub(a.vel, b.vel);
  // Stiffness and damping come from the scene constants, not from the spring's own k and c. The
  // sums are formed in long double and rounded to double at the end.
  const long double c = kDamping;
  if (d.x == 0 && d.y == 0) {
    // No direction: only the damping of the relative velocity, which needs none, acts.
    return Vec2{static_cast<double>(-c * dv.x), static_cast<double>(-c * dv.y)};
  }
  const double length = VectorLength(d);
  // With rest 100, L 110 and no relative motion, F = -(10000 * 10) = -100000, so a is pulled
  // toward b by 100000.
  const double force = static_cast<double>(
      -(c * VectorDot(dv, d) / length +
        static_cast<long double>(kStiffness) * (static_cast<long double>(length) - spring.rest)));
  return Vec2{static_cast<double>(static_cast<long double>(force) * d.x / length - c * dv.x),
              static_cast<double>(static_cast<long double>(force) * d.y / length - c * dv.y)};
}

void SubStep(State& s, double h) {
  // All pulls are added before any point moves, so every spring sees the state from the start of
  // the sub-step.
  for (int j = 0; j < kSpringCount; ++j) {
    if (s.springActive[j] != 1) continue;
    const ChainSpring& spring = s.springs[j];
    ChainPoint& pa = s.points[spring.a];
    ChainPoint& pb = s.points[spring.b];
    const PointState a = MakePointState(pa.pos, pa.vel);
    const PointState b = MakePointState(pb.pos, pb.vel);
    const Vec2 f = ChainSpringAccel(a, b, spring);
    // A mass of 0 marks a pinned point: nothing is divided by it and nothing is added to it.
    if (pa.mass != 0) {
      pa.acc.x = static_cast<double>(pa.acc.x + static_cast<long double>(f.x) / pa.mass);
      pa.acc.y = static_cast<double>(pa.acc.y + static_cast<long double>(f.y) / pa.mass);
    }
    if (pb.mass != 0) {
      pb.acc.x = static_cast<double>(pb.acc.x - static_cast<long double>(f.x) / pb.mass);
      pb.acc.y = static_cast<double>(pb.acc.y - static_cast<long double>(f.y) / pb.mass);
    }
  }
  const long double lh = h;
  for (int i = 0; i < kPointCount; ++i) {
    if (s.pointActive[i] != 1) continue;
    ChainPoint& p = s.points[i];
    if (p.mass != 0) p.acc.y = static_cast<double>(p.acc.y + static_cast<long double>(kGravity));
    // Velocity is updated first, then position with the new velocity. The pull of 100000 over h =
    // 0.000125 changes a unit mass's velocity by 12.5.
    p.vel.x = static_cast<double>(p.vel.x + lh * p.acc.x);
    p.vel.y = static_cast<double>(p.vel.y + lh * p.acc.y);
    p.pos.x = static_cast<double>(p.pos.x + lh * p.vel.x);
    p.pos.y = static_cast<double>(p.pos.y + lh * p.vel.y);
    p.acc = Vec2{0, 0};
  }
}

int32_t NearestPointPick(State& s, int x, int y, int buttons) {
  if (buttons != 1) return -1;
  const Vec2 mouse = MakeVector(x, y);
  // Any finite distance beats this start value, and the strict comparison keeps the lower index on
  // ties.
  double best = kPickStart;
  int32_t chosen = -1;
  for (int i = 0; i < kPointCount; ++i) {
    const double distance = VectorDistance(s.points[i].pos, mouse);
    if (distance < best) {
      best = distance;
      chosen = i;
    }
  }
  if (chosen >= 0) s.points[chosen].pos = mouse;
  return chosen;
}

void Setup(State& s) {
  OpenGraphWindow(3, 6, "HURVANTIK");
  s.page = 0;
  s.key = 0;
  s.k = kStiffness;
  s.c = kDamping;
  const int span = WindowMaxX() - 100;
  const double top = static_cast<double>(static_cast<long double>(WindowMaxY()) / 2 - 150);
  for (int i = 0; i < kPointCount; ++i) {
    ChainPoint& p = s.points[i];
    p.mass = 1;
    // The gap is span / 8. With WindowMaxX 639, span is 539 and point 4 sits at 539 * 4 / 8 + 50 =
    // 319.5.
    p.pos = MakeVector(static_cast<double>(static_cast<long double>(span * i) / 8 + 50), top);
    p.vel = MakeVector(0, 0);
    p.acc = MakeVector(0, 0);
    s.pointActive[i] = 1;
  }
  for (int j = 0; j < kSpringCount; ++j) {
    SetChainSpring(s, j, j, j + 1, kStiffness, kDamping);
    s.springActive[j] = 1;
  }
  // Point 0 stays integrated, but with nothing added to its acceleration it keeps its zero
  // velocity and moves only when the pointer puts it somewhere.
  s.points[0].mass = 0;
  s.points[kPointCount - 1].mass = 0;
  s.pointActive[kPointCount - 1] = 0;
}

bool Frame(State& s) {
  // 0.001 / 8 = 0.000125 per sub-step.
  const double h = static_cast<double>(static_cast<long double>(kFrameTime) / kSubSteps);
  for (int i = 0; i < kSubSteps; ++i) SubStep(s, h);

  SelectDrawPage(s.page);
  s.page = static_cast<int16_t>(1 - s.page);
  ShowPage(s.page);
  ClearWindow();

  for (int j = 0; j < kSpringCount; ++j) {
    if (s.springActive[j] != 1) continue;
    const ChainSpring& spring = s.springs[j];
    const Vec2 a = s.points[spring.a].pos;
    const Vec2 b = s.points[spring.b].pos;
    DrawSpringBand(a.x, a.y, b.x, b.y, static_cast<double>(0.5L * spring.rest));
  }
  const Color white = ColorFromRGB(255, 255, 255);
  const Color green = ColorFromRGB(0, 128, 0);
  for (int i = 0; i < kPointCount; ++i) {
    const int16_t x = RoundPixel(s.points[i].pos.x);
    const int16_t y = RoundPixel(s.points[i].pos.y);
    SetDrawColor(white);
    DrawCircle(x, y, 3);
    SetDrawColor(green);
    DrawCircle(x, y, 2);
  }

  // This runs after drawing, so a dragged point is next drawn after the following frame's
  // sub-steps have already moved it.
  NearestPointPick(s, MouseX(), MouseY(), MouseButtons());

  if (KeyWaiting()) {
    s.key = NextKey();  // one code a frame: an extended key's two codes take two frames
    if (s.key == 27) return false;
  }
  return true;
}

}  // namespace elastic_chain

void ElasticChain() {
  static elastic_chain::State s;
  elastic_chain::Setup(s);
  while (elastic_chain::Frame(s)) {
  }
  CloseGraphWindow();
  EndProgram();
}
