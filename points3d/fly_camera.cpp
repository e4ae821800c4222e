#include "points3d/fly_camera.h"

#include <cmath>

#include "platform/graph.h"
#include "platform/numbers.h"

void StartFlyCamera(FlyCamera& camera, const FlyCameraSettings& settings) {
  const Vec3 p = settings.startPoint;
  const double length = Length(p);
  // The origin gives no direction to look along: look along the view's +z instead of dividing 0 by
  // 0.
  Vec3 forward = length != 0 ? -p / length : Vec3{0, 1, 0};
  // Swap into the view's frame: (x, y, z) := (x, -z, y), for the position and for forward.
  camera.position = {p.x, -p.z, p.y};
  camera.forward = {forward.x, -forward.z, forward.y};
  const Vec3 f = camera.forward;
  if (f.x != 0 || f.z != 0) {
    const Vec3 r{f.z, 0, -f.x};
    camera.right = r / Length(r);
  } else {
    // Looking straight up or down leaves the horizontal right axis undefined: take world x.
    camera.right = {1, 0, 0};
  }
  camera.down = Cross(camera.forward, camera.right);
  camera.step = settings.step;
  camera.turnButton = settings.turnButton;
  camera.nearPlane = settings.nearPlane;
  camera.signedPointer = settings.signedPointer;
  camera.pitch = 0;
  camera.yaw = 0;
  camera.previousX = 0;
  camera.previousY = 0;
}

void MoveFlyCamera(FlyCamera& camera) {
  // Each held key acts at once, in this order, so keys held together add up.
  if (GetAsyncKeyState(38) < 0) camera.position = camera.position + camera.step * camera.forward;
  if (GetAsyncKeyState(40) < 0) camera.position = camera.position - camera.step * camera.forward;
  if (GetAsyncKeyState(65) < 0) camera.position = camera.position - camera.step * camera.down;
  if (GetAsyncKeyState(90) < 0) camera.position = camera.position + camera.step * camera.down;
  if (GetAsyncKeyState(37) < 0) camera.position = camera.position - camera.step * camera.right;
  if (GetAsyncKeyState(39) < 0) camera.position = camera.position + camera.step * camera.right;
}

FlyPointer ReadFlyPointer(const FlyCamera& camera) {
  FlyPointer p;
  p.x = PointerCoordinate(MouseX(), camera.signedPointer);
  p.y = PointerCoordinate(MouseY(), camera.signedPointer);
  p.buttons = MouseButtons();
  return p;
}

void TurnFlyCamera(FlyCamera& camera, int x, int y, int buttons) {
  camera.pitch = 0;
  camera.yaw = 0;
  // The whole button set must equal the turn button: with Shift, Ctrl or another button it does not
  // turn.
  if ((x != camera.previousX || y != camera.previousY) && buttons == camera.turnButton) {
    camera.pitch = static_cast<double>(y - camera.previousY) / 256;
    camera.yaw = static_cast<double>(x - camera.previousX) / 256;
  }
  camera.previousX = x;
  camera.previousY = y;

  const double sp = std::sin(camera.pitch), cp = std::cos(camera.pitch);
  const double sw = std::sin(camera.yaw), cw = std::cos(camera.yaw);
  double(&m)[3][3] = camera.turn;
  m[0][0] = cw;
  m[0][1] = -sw * sp;
  m[0][2] = sw * cp;
  m[1][0] = 0;
  m[1][1] = cp;
  m[1][2] = sp;
  m[2][0] = -sw;
  m[2][1] = -cw * sp;
  m[2][2] = cw * cp;

  // Every coordinate from the axes as they were before this turn. The turn runs even when pitch
  // and yaw are 0, so right is renormalised and down recomputed every frame.
  const Vec3 r = camera.right, d = camera.down, f = camera.forward;
  auto turned = [&m](int col, double rk, double dk, double fk) {
    return m[0][col] * rk + m[1][col] * dk + m[2][col] * fk;
  };
  camera.right = {turned(0, r.x, d.x, f.x), turned(0, r.y, d.y, f.y), turned(0, r.z, d.z, f.z)};
  camera.down = {turned(1, r.x, d.x, f.x), turned(1, r.y, d.y, f.y), turned(1, r.z, d.z, f.z)};
  camera.forward = {turned(2, r.x, d.x, f.x), turned(2, r.y, d.y, f.y), turned(2, r.z, d.z, f.z)};
  camera.right = camera.right / Length(camera.right);
  camera.down = Cross(camera.forward, camera.right);
}

namespace {

// Cuts the parameter range [t0, t1] of the line p + t q to the half-line p + t q <= limit (q the
// change along one coordinate). Returns false when nothing of the range is left.
bool ClipAgainst(double p, double q, double limit, double& t0, double& t1) {
  if (q == 0) return p <= limit;
  const double t = (limit - p) / q;
  if (q > 0) {
    if (t < t1) t1 = t;
  } else {
    if (t > t0) t0 = t;
  }
  return t0 <= t1;
}

// How far outside the window a clipped end may lie: beyond the half-width of the thickest pen, so a
// clipped segment looks the same at the window's edge as an unclipped one.
constexpr double kClipMargin = 8.0;

}  // namespace

bool ProjectSegment(const FlyCamera& camera, Vec3 p1, Vec3 p2, double maxX, double maxY,
                    PixelSegment& out) {
  // Camera coordinates: a along right, b along down, c (depth) along forward.
  const Vec3 d1 = p1 - camera.position, d2 = p2 - camera.position;
  double a1 = Dot(d1, camera.right), b1 = Dot(d1, camera.down), c1 = Dot(d1, camera.forward);
  double a2 = Dot(d2, camera.right), b2 = Dot(d2, camera.down), c2 = Dot(d2, camera.forward);

  // Near-plane cut; strict comparisons, so an end exactly at the plane is not moved.
  const double n = camera.nearPlane;
  if (c1 < n && c2 < n) return false;
  if (c1 < n) {
    const double t = (n - c1) / (c2 - c1);
    a1 = a1 + (a2 - a1) * t;
    b1 = b1 + (b2 - b1) * t;
    c1 = n;
  } else if (c2 < n) {
    const double t = (n - c2) / (c1 - c2);
    a2 = a2 + (a1 - a2) * t;
    b2 = b2 + (b1 - b2) * t;
    c2 = n;
  }

  const double hx = maxX / 2, hy = maxY / 2, f = hx;
  double x1 = hx + a1 * f / c1, y1 = hy + b1 * f / c1;
  double x2 = hx + a2 * f / c2, y2 = hy + b2 * f / c2;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
    return false;
  }

  if (!(FitsPixel(x1) && FitsPixel(y1) && FitsPixel(x2) && FitsPixel(y2))) {
    // Too far off the window for pixel coordinates: keep the part within the window (plus a margin)
    // and round that, instead of letting the coordinates wrap.
    const double dx = x2 - x1, dy = y2 - y1;
    double t0 = 0, t1 = 1;
    const double lo = -kClipMargin;
    if (!ClipAgainst(-x1, -dx, -lo, t0, t1) || !ClipAgainst(x1, dx, maxX + kClipMargin, t0, t1) ||
        !ClipAgainst(-y1, -dy, -lo, t0, t1) || !ClipAgainst(y1, dy, maxY + kClipMargin, t0, t1)) {
      return false;
    }
    const double sx = x1, sy = y1;
    if (t1 < 1) {
      x2 = sx + dx * t1;
      y2 = sy + dy * t1;
    }
    if (t0 > 0) {
      x1 = sx + dx * t0;
      y1 = sy + dy * t0;
    }
  }
  out.x1 = static_cast<int>(RoundInt(x1));
  out.y1 = static_cast<int>(RoundInt(y1));
  out.x2 = static_cast<int>(RoundInt(x2));
  out.y2 = static_cast<int>(RoundInt(y2));
  return true;
}

void Line3D(const FlyCamera& camera, double x1, double y1, double z1, double x2, double y2,
            double z2) {
  PixelSegment s;
  if (ProjectSegment(camera, {x1, y1, z1}, {x2, y2, z2}, WindowMaxX(), WindowMaxY(), s)) {
    DrawSegment(s.x1, s.y1, s.x2, s.y2);
  }
}
