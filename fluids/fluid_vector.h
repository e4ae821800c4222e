// The few vector operations the particle fluid needs, for Vec2 and Vec3 alike, so that one solver
// serves the 2-D and the 3-D programs. Each is written out per coordinate, left to right, so the
// results are the same whatever the compiler would group.
#pragma once

#include "points3d/vec3.h"
#include "springs/vec2.h"

namespace fluidvec {

inline Vec2 Add(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec2 Sub(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec2 Scale(double s, Vec2 a) { return {s * a.x, s * a.y}; }
inline Vec3 Scale(double s, Vec3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline Vec2 Divide(Vec2 a, double s) { return {a.x / s, a.y / s}; }
inline Vec3 Divide(Vec3 a, double s) { return {a.x / s, a.y / s, a.z / s}; }
inline double Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The number of axes of a vector type.
template <class V>
inline constexpr int kDim = sizeof(V) / sizeof(double);

}  // namespace fluidvec
