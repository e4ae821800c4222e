#include "points3d/burst_cloud.h"

#include <cmath>
#include <numbers>

#include "platform/graph.h"
#include "platform/numbers.h"
#include "platform/runtime.h"

namespace burst_cloud {

namespace {
constexpr double kAngleStep = 2 * std::numbers::pi * kGolden;  // 2 pi g, in that order
}  // namespace

CloudPoint CloudPosition(int32_t i, double t) {
  // The direction on a golden spiral, as in the point sphere, and a distance from the centre that
  // grows like the square root of t with a factor between 0 and 1 from point to point.
  const double u = (2.0 * i - 3499) / 3499;
  const double r = std::sqrt(std::fabs(1 - u * u));
  const double a = kAngleStep * i;
  const double rho = 4 * std::sqrt(std::fabs(std::sin(i * std::sin(0.01 * i + 0.0002 * t))) * t);
  return {rho * r * std::cos(a), t * t / 2 + rho * r * std::sin(a), rho * u + 5};
}

bool CloudPixel(const CloudPoint& p, double f, double hx, double hy, int& x, int& y) {
  if (!(p.z > 0)) return false;
  const double px = hx + f * p.x / p.z;
  const double py = hy + f * p.y / p.z;
  if (!FitsPixel(px) || !FitsPixel(py)) return false;
  x = static_cast<int>(RoundInt(px));
  y = static_cast<int>(RoundInt(py));
  return true;
}

void PlotCloud(double t, double f) {
  const Color white = ColorFromRGB(255, 255, 255);
  const double hx = WindowMaxX() / 2.0, hy = WindowMaxY() / 2.0;
  for (int32_t i = 0; i <= kLastPoint; ++i) {
    int x = 0, y = 0;
    if (CloudPixel(CloudPosition(i, t), f, hx, hy, x, y)) PlotPixel(x, y, white);
  }
}

void Setup(State& s) {
  OpenGraphWindow(3, 6, "DRAMELKO");
  s.page = 0;
  s.t = 0;
  s.f = 0;
}

bool Frame(State& s) {
  s.t = static_cast<double>(s.t + kTimeStep);  // added in extended precision, kept as a double
  s.f = WindowMaxX() * 0.5;
  // Plotted before the page switch: from the second frame on the page just drawn is shown whole;
  // in the first, drawing and shown page are both page 0.
  PlotCloud(s.t, s.f);
  SelectDrawPage(s.page);
  s.page = 1 - s.page;
  ShowPage(s.page);
  PauseMs(kPauseMs);
  ClearWindow();
  if (KeyWaiting()) return false;  // the key is left in the buffer
  if (s.t > kBurstEnd) s.t = 0;    // a new burst; the page index runs on
  return true;
}

}  // namespace burst_cloud

void BurstCloud() {
  static burst_cloud::State s;
  burst_cloud::Setup(s);
  while (burst_cloud::Frame(s)) {
  }
  CloseGraphWindow();
  EndProgram();
}
