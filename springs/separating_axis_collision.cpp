// The body-against-body collision of the soft bodies: a separating-axis test on the normals of
// every spring of both bodies, then a push of the edge of least overlap and of the deepest vertex.
#include <cmath>
#include <utility>

#include "springs/soft_bodies.h"
#include "springs/vectors.h"

namespace soft_bodies {

namespace {

struct Interval {
  double min = 0, max = 0;
};

// The body's points projected on the unit axis (nx, ny), in points order.
Interval Project(const State& s, const SoftBody& body, double nx, double ny) {
  Interval r;
  for (int32_t k = 0; k < body.point_count; ++k) {
    const BodyPoint& p = s.points[body.points[k]];
    const double v = static_cast<double>(static_cast<long double>(p.x) * nx +
                                         static_cast<long double>(p.y) * ny);
    if (k == 0) {
      r.min = r.max = v;
    } else {
      r.min = MinReal(v, r.min);
      r.max = MaxReal(v, r.max);
    }
  }
  return r;
}

}  // namespace

void SeparatingAxisCollision(State& s, int32_t first, int32_t second) {
  const SoftBody* b1 = &s.bodies[first];
  const SoftBody* b2 = &s.bodies[second];

  double leastOverlap = kLeastOverlapStart;
  double normalX = 0, normalY = 0;
  int32_t edge = -1;
  const int32_t candidates = b1->spring_count + b2->spring_count;
  for (int32_t k = 0; k < candidates; ++k) {
    const int32_t si = k < b1->spring_count ? b1->springs[k] : b2->springs[k - b1->spring_count];
    const BodySpring& spring = s.springs[si];
    const BodyPoint& a = s.points[spring.a];
    const BodyPoint& b = s.points[spring.b];
    const long double ex = static_cast<long double>(b.x) - a.x;
    const long double ey = static_cast<long double>(b.y) - a.y;
    const long double length = std::sqrt(ex * ex + ey * ey);
    if (length == 0) continue;  // both ends on one place: no direction, so no axis
    const double nx = static_cast<double>((static_cast<long double>(a.y) - b.y) / length);
    const double ny = static_cast<double>(ex / length);

    const Interval pa = Project(s, *b1, nx, ny);
    const Interval pb = Project(s, *b2, nx, ny);
    const double gap = pa.min < pb.min
                           ? static_cast<double>(static_cast<long double>(pb.min) - pa.max)
                           : static_cast<double>(static_cast<long double>(pa.min) - pb.max);
    if (gap > 0) return;  // a separating axis: the pair is apart
    if (std::fabs(gap) < leastOverlap) {
      leastOverlap = std::fabs(gap);
      normalX = nx;
      normalY = ny;
      edge = si;
    }
  }
  // No axis at all (every spring of both bodies has collapsed to a point), or none under the start
  // value: there is no edge to push, so the pair is left as it is.
  if (edge < 0) return;
  const double depth = leastOverlap;

  // From here on b2 owns the edge and b1 gives the vertex.
  if (s.springs[edge].body != second) std::swap(b1, b2);

  // Normal from b2 toward b1; a centre offset square to it counts as pointing the other way.
  const long double cx = static_cast<long double>(b1->centre_x) - b2->centre_x;
  const long double cy = static_cast<long double>(b1->centre_y) - b2->centre_y;
  if (SignReal(static_cast<double>(cx * normalX + cy * normalY)) != 1) {
    normalX = -normalX;
    normalY = -normalY;
  }

  int32_t vertex = -1;
  double deepest = kLeastOverlapStart;
  for (int32_t k = 0; k < b1->point_count; ++k) {
    const BodyPoint& p = s.points[b1->points[k]];
    const double along =
        static_cast<double>((static_cast<long double>(p.x) - b2->centre_x) * normalX +
                            (static_cast<long double>(p.y) - b2->centre_y) * normalY);
    if (along < deepest) {
      deepest = along;
      vertex = b1->points[k];
    }
  }
  if (vertex < 0) return;  // every point lies 10000 or more along the normal: no vertex
  s.contactVertex = vertex;

  const long double normalLength = std::sqrt(static_cast<long double>(normalX) * normalX +
                                             static_cast<long double>(normalY) * normalY);
  normalX = static_cast<double>(normalX / normalLength);
  normalY = static_cast<double>(normalY / normalLength);
  const double cvx = static_cast<double>(static_cast<long double>(depth) * normalX);
  const double cvy = static_cast<double>(static_cast<long double>(depth) * normalY);

  BodyPoint& e1 = s.points[s.springs[edge].a];
  BodyPoint& e2 = s.points[s.springs[edge].b];
  BodyPoint& v = s.points[vertex];
  const long double t =
      std::fabs(static_cast<long double>(e1.x) - e2.x) >
              std::fabs(static_cast<long double>(e1.y) - e2.y)
          ? (static_cast<long double>(v.x) - cvx - e1.x) / (static_cast<long double>(e2.x) - e1.x)
          : (static_cast<long double>(v.y) - cvy - e1.y) / (static_cast<long double>(e2.y) - e1.y);
  const long double lambda = 1 / (t * t + (1 - t) * (1 - t));

  e1.x = static_cast<double>(e1.x - (1 - t) * 0.5L * lambda * cvx);
  e1.y = static_cast<double>(e1.y - (1 - t) * 0.5L * lambda * cvy);
  e2.x = static_cast<double>(e2.x - t * 0.5L * lambda * cvx);
  e2.y = static_cast<double>(e2.y - t * 0.5L * lambda * cvy);
  v.x = static_cast<double>(v.x + 0.5L * cvx);
  v.y = static_cast<double>(v.y + 0.5L * cvy);
}

}  // namespace soft_bodies
