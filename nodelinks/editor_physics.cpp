// EditorSubStep: one sub-step of the editor's Verlet physics. Every stage works on the positions
// the stage before it left, and within a stage each change is seen by the next node or link.
#include <cmath>

#include "nodelinks/editor_scene.h"
#include "springs/vectors.h"

namespace node_link_editor {

namespace {

constexpr double kWallFriction = 0.015;  // share of a sub-step's motion along a wall that is lost
constexpr double kContact = 2 * NodeRadius;

// Moves a back and b forward along (dx, dy) by the correction c, shared by their mobilities: a
// pinned end (mobility 0) stays and its partner takes all of it; two pinned ends do not move.
void ShareByMobility(EditorNode& a, EditorNode& b, double c, double dx, double dy) {
  const double w = a.mobility + b.mobility;
  if (!(w > 0)) return;
  const double ka = c * a.mobility / w;
  a.x = a.x - ka * dx;
  a.y = a.y - ka * dy;
  const double kb = c * b.mobility / w;
  b.x = b.x + kb * dx;
  b.y = b.y + kb * dy;
}

void Integrate(Scene& scene) {
  const double lo = NodeRadius;
  const double hi_x = scene.max_x - NodeRadius;
  const double hi_y = scene.max_y - NodeRadius;
  for (int i = 0; i < scene.node_count; ++i) {
    EditorNode& n = scene.nodes[i];
    const double sx = n.x, sy = n.y;
    if (scene.paused == 0) {
      // Mobility is ignored here: a pinned node that has a velocity keeps moving.
      n.x = 2 * n.x - n.old_x;
      n.y = 2 * n.y - n.old_y;
      n.y = n.y + scene.gravity * n.mobility / 256;
      n.x = MinReal(MaxReal(n.x, lo), hi_x);
      n.y = MinReal(MaxReal(n.y, lo), hi_y);
      // Exact equality after the clamp marks a node lying on a wall.
      if (n.x == lo || n.x == hi_x) n.y = n.y + (sy - n.y) * kWallFriction;
      if (n.y == lo || n.y == hi_y) n.x = n.x + (sx - n.x) * kWallFriction;
    }
    // Also while paused, so a paused node carries no velocity into the next sub-step.
    n.old_x = sx;
    n.old_y = sy;
  }
}

void Drag(Scene& scene) {
  if (scene.dragged_node < 0) return;
  EditorNode& n = scene.nodes[scene.dragged_node];
  n.x = n.x + (scene.pointer_x - n.x) * 0.1;
  n.y = n.y + (scene.pointer_y - n.y) * 0.1;
  n.old_x = n.x;
  n.old_y = n.y;
}

void Links(Scene& scene) {
  for (int l = 0; l < scene.link_count; ++l) {
    const EditorLink& link = scene.links[l];
    EditorNode& a = scene.nodes[link.a];
    EditorNode& b = scene.nodes[link.b];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double d2 = dx * dx + dy * dy;
    double c = 0;
    if (d2 > 0) {
      const double len = std::sqrt(d2);
      c = (link.rest - len) / len;
    }
    // MobilityProjection: the ends end up rest apart, the correction shared by mobility.
    ShareByMobility(a, b, c, dx, dy);
    if (scene.paused != 0 || (a.kind != Rotor && b.kind != Rotor)) continue;
    // The rotor end places the other end at rest along the direction it had before the
    // projection, turned by one spin step; mobility is not consulted, and old is left alone so the
    // turn becomes the other end's velocity.
    const bool a_drives = a.kind == Rotor;
    EditorNode& r = a_drives ? a : b;
    EditorNode& o = a_drives ? b : a;
    const double ang = a_drives ? VectorAngle(dy, dx) : VectorAngle(-dy, -dx);
    const double turned = r.spin_dir * r.spin_step + ang;
    o.x = r.x + link.rest * std::cos(turned);
    o.y = r.y + link.rest * std::sin(turned);
  }
}

void NodeCollisions(Scene& scene) {
  for (int j = 1; j < scene.node_count; ++j) {
    for (int i = 0; i < j; ++i) {
      EditorNode& ni = scene.nodes[i];
      EditorNode& nj = scene.nodes[j];
      if (ni.kind != Normal || nj.kind != Normal) continue;
      const double dx = nj.x - ni.x, dy = nj.y - ni.y;
      const double d2 = dx * dx + dy * dy;
      // Coincident nodes have no direction to be pushed along and are left alone.
      if (!(d2 > 0 && d2 < kContact * kContact)) continue;
      const double len = std::sqrt(d2);
      const double c = (kContact - len) / len;
      ShareByMobility(ni, nj, c, dx, dy);
    }
  }
}

// NodeLinkPush: a Normal node that projects strictly inside a link it is not an end of, and lies
// closer than NodeRadius to it, is pushed off; the link's ends take the reaction by their share.
void NodeLinkPush(Scene& scene) {
  for (int k = 0; k < scene.node_count; ++k) {
    if (scene.nodes[k].kind != Normal) continue;
    for (int l = 0; l < scene.link_count; ++l) {
      const EditorLink& link = scene.links[l];
      if (link.a == k || link.b == k) continue;
      EditorNode& nk = scene.nodes[k];
      EditorNode& a = scene.nodes[link.a];
      EditorNode& b = scene.nodes[link.b];
      const double ex = b.x - a.x, ey = b.y - a.y;
      const double l2 = ex * ex + ey * ey;
      const double rx = nk.x - a.x, ry = nk.y - a.y;
      const double p = rx * ex + ry * ey;
      if (!(p > 0 && p < l2)) continue;
      const double len = std::sqrt(l2);
      double nx = ey / len, ny = -ex / len;
      double s = rx * nx + ry * ny;
      if (!(std::fabs(s) < NodeRadius)) continue;
      if (s < 0) {
        s = -s;
        nx = -nx;
        ny = -ny;
      }
      const double pen = NodeRadius - s;
      const double t = p / l2;
      const double w = (1 - t) * a.mobility + nk.mobility + t * b.mobility;
      if (!(w > 0)) continue;
      const double kk = pen * nk.mobility / w;
      nk.x = nk.x + kk * nx;
      nk.y = nk.y + kk * ny;
      const double ka = (1 - t) * pen * a.mobility / w;
      a.x = a.x - ka * nx;
      a.y = a.y - ka * ny;
      const double kb = t * pen * b.mobility / w;
      b.x = b.x - kb * nx;
      b.y = b.y - kb * ny;
    }
  }
}

}  // namespace

void EditorSubStep(Scene& scene) {
  Integrate(scene);
  Drag(scene);
  Links(scene);
  NodeCollisions(scene);
  NodeLinkPush(scene);
}

}  // namespace node_link_editor
