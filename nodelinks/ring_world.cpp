// ring_world: the world, the ring, the frame and the main routine.
#include "nodelinks/ring_world.h"

#include <cmath>
#include <cstring>

#include "nodelinks/ring_recipe.h"
#include "platform/frame_key.h"
#include "platform/graph.h"
#include "platform/numbers.h"
#include "platform/runtime.h"
#include "springs/vectors.h"

namespace ring_world {

namespace {

using L = long double;

// Any button (or Shift or Ctrl reported with a mouse move) drags; a press picks the point nearest
// the pointer, lowest index on a tie.
void Drag(State& s, double px, double py, int buttons) {
  if (buttons != 0) {
    if (s.prev_buttons == 0) {
      double best = 1000;
      for (int32_t i = 0; i < s.point_count; ++i) {
        const double d = VectorDistance({px, py}, {s.points[i].x, s.points[i].y});
        if (d < best) {
          best = d;
          s.dragged_point = i;
        }
      }
    }
    // A button held through Enter onto a smaller ring names no point of it until the next press.
    if (s.dragged_point < s.point_count) {
      s.points[s.dragged_point].x = px;
      s.points[s.dragged_point].y = py;
    }
  }
  s.prev_buttons = buttons;
}

// The Verlet move of every point with gravity, stopped by the first wall its last move crossed.
void MovePoints(State& s) {
  for (int32_t i = 0; i < s.point_count; ++i) {
    RingPoint& p = s.points[i];
    Vec2 old{p.old_x, p.old_y}, pos{p.x, p.y};
    Vec2 v{static_cast<double>(L(p.x) - p.old_x), static_cast<double>(L(p.y) - p.old_y + kGravity)};
    StickyWall(old, pos, v, s.walls.data(), kWallCount, s.box);
    p.x = pos.x;
    p.y = pos.y;
    p.old_x = old.x;
    p.old_y = old.y;
  }
}

void FlipPage(State& s) {
  SelectDrawPage(s.page);
  s.page = 1 - s.page;
  ShowPage(s.page);
  PauseMs(kPauseMs);
  ClearWindow();
}

int PixelX(const State& s, double x) { return s.hw + RoundPixel(x); }
int PixelY(const State& s, double y) { return s.hh + RoundPixel(y); }

void DrawWorld(const State& s) {
  SetDrawColor(s.link_law == 1 ? ColorFromRGB(144, 238, 144) : ColorFromRGB(224, 255, 255));
  for (int32_t l = 0; l < s.link_count; ++l) {
    const RingPoint& a = s.points[s.links[l].a];
    const RingPoint& b = s.points[s.links[l].b];
    SetPenPosition(PixelX(s, a.x), PixelY(s, a.y));
    DrawSegmentTo(PixelX(s, b.x), PixelY(s, b.y));
  }
  SetDrawColor(ColorFromRGB(255, 128, 128));
  for (int32_t k = 0; k < kWallCount; ++k) {
    const WallSegment& w = s.walls[k];
    DrawSegment(PixelX(s, w.x1), PixelY(s, w.y1), PixelX(s, w.x2), PixelY(s, w.y2));
  }
  for (int32_t i = 0; i < s.point_count; ++i)
    DrawCircle(PixelX(s, s.points[i].x), PixelY(s, s.points[i].y), 2);
}

}  // namespace

std::array<WallSegment, kWallCount> WorldSegments(int32_t hw, int32_t hh) {
  const double w = hw, h = hh;
  return {{
      {-w, -h, w, -h},             // top border
      {-w, h, w, h},               // bottom border
      {-w, -h, -w, h},             // left border
      {w, -h, w, h},               // right border
      {-w / 2, h / 2, 0, h / 2},   // shelf
      {0, h / 2, w, h},            // ramp down to the bottom right corner
      {-w / 2, h, -w / 2, h / 2},  // post under the shelf's left end
  }};
}

void BuildRing(State& s, int n, int step, int spoke_roll, double cx, double cy, double R) {
  s.link_count = 0;
  s.point_count = n;
  for (int i = 0; i < n; ++i) {
    const Vec2 p = RimPoint(i, n, cx, cy, R);
    s.points[i].x = p.x;
    s.points[i].y = p.y;
  }
  const bool spokes = spoke_roll > 10;
  if (spokes) {
    s.points[n].x = cx;
    s.points[n].y = cy;
    s.point_count = n + 1;
  }
  RingLinks(n, step, spokes, [&s](int32_t a, int32_t b) {
    RingLink& k = s.links[s.link_count++];
    k.a = a;
    k.b = b;
    k.rest = VectorDistance({s.points[a].x, s.points[a].y}, {s.points[b].x, s.points[b].y});
  });
}

void NewRing(State& s) {
  std::memset(static_cast<void*>(s.points.data()), 0, sizeof s.points);
  std::memset(static_cast<void*>(s.links.data()), 0, sizeof s.links);
  s.rigid = kRigidFactor;
  const RingDraws d = DrawRing(30);
  BuildRing(s, d.n, d.step, d.spoke_roll, 0, 0, d.radius);
  for (int32_t i = 0; i < s.point_count; ++i) {
    s.points[i].old_x = s.points[i].x;
    s.points[i].old_y = s.points[i].y;
  }
}

void LinkLawPass(State& s) {
  for (int32_t l = 0; l < s.link_count; ++l) {
    const RingLink& k = s.links[l];
    RingPoint& a = s.points[k.a];
    RingPoint& b = s.points[k.b];
    const L dx = L(b.x) - a.x, dy = L(b.y) - a.y;
    const double length = static_cast<double>(std::sqrt(dx * dx + dy * dy));
    L c;
    if (s.link_law == 1) {
      if (length == 0) continue;  // coincident ends: no direction to correct along
      c = s.rigid * (L(k.rest) - length) / length;
    } else {
      c = k.rest / (L(length) + k.rest) - 0.5L;
    }
    a.x = static_cast<double>(a.x - c * dx);
    a.y = static_cast<double>(a.y - c * dy);
    b.x = static_cast<double>(b.x + c * dx);
    b.y = static_cast<double>(b.y + c * dy);
  }
}

void Setup(State& s) {
  OpenGraphWindow(3, 6, "DRAMELKO");
  s.page = 0;
  SeedRandomFromClock();
  s.hw = WindowMaxX() / 2;
  s.hh = WindowMaxY() / 2;
  s.link_law = 1;
  s.dragged_point = 0;
  s.prev_buttons = 0;
  s.key = 0;
  s.walls = WorldSegments(s.hw, s.hh);
  s.box = WallBox{-static_cast<double>(s.hw), -static_cast<double>(s.hh), static_cast<double>(s.hw),
                  static_cast<double>(s.hh)};
  NewRing(s);
}

bool Frame(State& s) {
  const double px = MouseX() - s.hw, py = MouseY() - s.hh;
  Drag(s, px, py, MouseButtons());
  MovePoints(s);
  LinkLawPass(s);

  FlipPage(s);
  DrawWorld(s);

  double kickX = 0, kickY = 0;
  s.key = ReadFrameKey();
  if (s.key == 32) {
    while (KeyWaiting()) NextKey();  // codes queued behind Space are dropped
    s.link_law = s.link_law == 1 ? 0 : 1;
  }
  // ArrowKick: Up, Left, Right, Down (typed "H", "K", "M", "P" carry the same codes).
  if (s.key == 72) kickY = -1;
  if (s.key == 75) kickX = -1;
  if (s.key == 77) kickX = 1;
  if (s.key == 80) kickY = 1;
  s.points[0].x += kickX;  // old unchanged: a velocity of one pixel a frame
  s.points[0].y += kickY;
  if (s.key == 13) NewRing(s);
  return s.key != 27;
}

}  // namespace ring_world

void RingWorld() {
  static ring_world::State s;
  ring_world::Setup(s);
  while (ring_world::Frame(s)) {
  }
  CloseGraphWindow();
  EndProgram();
}
