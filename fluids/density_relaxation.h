// The particle fluid of the five fluid programs: a double-density-relaxation scheme on a Verlet
// prediction, one implementation for 2-D (Vec2) and 3-D (Vec3) particles.
//
// One call of DensityRelaxation advances the fluid by one frame (there is no time step): positions
// are in scene units, velocities in scene units per step. Each program supplies its settings
// (FluidParams), its wall stage and its mouse stage; both stages run inside the prediction, for one
// particle at a time, right after that particle's move.
#pragma once

#include <cstdint>
#include <vector>

#include "fluids/fluid_vector.h"

// A particle records at most this many of its pairs (those with higher-index neighbours).
inline constexpr int32_t LinkCap = 128;

// One recorded pair, among the links of its lower-index particle i (i < j). q, q2 and r are
// computed once by the neighbour scan and reused unchanged by the relaxation and the viscous
// impulse. Aligned to its 32 bytes, so that no link in a table straddles two cache lines.
struct alignas(32) NeighbourLink {
  int32_t i = 0;
  int32_t j = 0;
  double q = 0;   // 1 - r / h
  double q2 = 0;  // q * q
  double r = 0;   // distance of the pair
};

template <class V>
struct FluidParticle {
  V pos;               // after a step: the predicted position of the next frame
  V vel;               // pos - prev of the step, changed pair by pair by the viscous impulse
  V shift;             // displacement gathered during a step, added to pos at the start of the next
  double density = 0;  // sum of q^2 over the neighbours
  double nearDensity = 0;    // sum of q^3 over the neighbours
  double pressure = 0;       // k (density - RestDensity)
  double nearPressure = 0;   // kNear nearDensity
  double viscLinear = 0;     // sigma, set when the particle is made
  double viscQuadratic = 0;  // beta, set when the particle is made
  // Position at the start of the previous prediction (the Verlet old position). Kept last: the
  // stages after the prediction never read it, so the fields they do read sit closer together.
  V prev;
};

// The links of one step, in a table of their own beside the particle table rather than inside each
// particle, for the cache: with room for its LinkCap links a particle took some 4 KB, so the stages
// touched a new page at every neighbour and the cube's table alone was 7 MB. Kept apart, the
// particle table stays slim (144 bytes a particle in 3-D, 250 KB for the cube) and the links of a
// step are written in one sweep by the scan and read in one sweep by each later stage, owner after
// owner. The table is made once for a particle table's capacity and never grows.
struct NeighbourLinks {
  explicit NeighbourLinks(int32_t particleCapacity)
      : first(particleCapacity),
        linkCount(particleCapacity),
        links(static_cast<size_t>(particleCapacity) * LinkCap) {}

  // The links of particle i: linkCount[i] of them (LinkCap at most) from first[i], lowest j first.
  const NeighbourLink* Of(int32_t i) const { return links.data() + first[i]; }
  // The most particles a step may have.
  int32_t Capacity() const { return static_cast<int32_t>(first.size()); }

  std::vector<int32_t> first;        // per particle: the index of its first link in links
  std::vector<int32_t> linkCount;    // per particle: how many links it recorded
  std::vector<NeighbourLink> links;  // all the links of the step, owner by owner
};

// The settings of one fluid program. k, kNear and h follow from base.
template <class V>
struct FluidParams {
  double base = 0;
  double h = 0;      // interaction radius
  double k = 0;      // base / 1000
  double kNear = 0;  // 10 k
  double restDensity = 0;
  V gravity;              // put into every particle's shift at each step (fluid_cube_gl tilts it)
  double viscLinear = 0;  // sigma of every particle made
  double viscQuadratic = 0;      // beta of every particle made
  int32_t startCount = 0;        // particles made at start
  int32_t maxLive = 0;           // most live particles (the add key stops there)
  int32_t slots = 0;             // capacity of the program's particle table
  bool viscosityStage = true;    // false: the program never runs the viscous impulse
  bool viscosityAtStart = true;  // the viscosity switch at start
  bool viscosityTint = false;    // red raised while viscosity is on
  double wallLo = 0;  // SoftWall bounds on every axis (programs with sticky walls ignore them)
  double wallHi = 0;
};

using FluidParams2 = FluidParams<Vec2>;
using FluidParams3 = FluidParams<Vec3>;

// The table of the five fluid programs.
FluidParams3 FluidCubeGlParams();
FluidParams3 FluidCubeWireParams();
FluidParams2 LiquidFunnelParams();
FluidParams2 LiquidBoxParams();
FluidParams2 LiquidBoxInviscidParams();

// The Verlet move of the prediction: vel := pos - prev; prev := pos; pos := pos + vel.
template <class V>
inline void VerletPredict(FluidParticle<V>& p) {
  p.vel = fluidvec::Sub(p.pos, p.prev);
  p.prev = p.pos;
  p.pos = fluidvec::Add(p.pos, p.vel);
}

// The soft wall: each axis value x of the predicted position is tested on its own; x < lo adds
// -(x - lo) / 2 to that axis of shift, x > hi adds -(x - hi) / 2. Nothing is clamped: a particle
// outside is pushed back by half its depth at the next step, and again while it stays outside.
inline void SoftWall(const Vec2& pos, double lo, double hi, Vec2& shift) {
  if (pos.x < lo) shift.x += -(pos.x - lo) / 2;
  if (pos.x > hi) shift.x += -(pos.x - hi) / 2;
  if (pos.y < lo) shift.y += -(pos.y - lo) / 2;
  if (pos.y > hi) shift.y += -(pos.y - hi) / 2;
}
inline void SoftWall(const Vec3& pos, double lo, double hi, Vec3& shift) {
  if (pos.x < lo) shift.x += -(pos.x - lo) / 2;
  if (pos.x > hi) shift.x += -(pos.x - hi) / 2;
  if (pos.y < lo) shift.y += -(pos.y - lo) / 2;
  if (pos.y > hi) shift.y += -(pos.y - hi) / 2;
  if (pos.z < lo) shift.z += -(pos.z - lo) / 2;
  if (pos.z > hi) shift.z += -(pos.z - hi) / 2;
}

// Wall stages. A wall stage has Move (the particle's move in the prediction: the plain Verlet move,
// or one that itself stops at walls) and Push (forces added to shift after the move).
template <class V>
struct SoftWallStage {
  double lo = 0;
  double hi = 0;
  void Move(FluidParticle<V>& p) const { VerletPredict(p); }
  void Push(FluidParticle<V>& p) const { SoftWall(p.pos, lo, hi, p.shift); }
};

// A mouse stage is any callable taking FluidParticle<V>&; it reads the predicted pos and adds to
// shift. NoMouse is the stage of the programs without mouse forces.
struct NoMouse {
  template <class P>
  void operator()(P&) const {}
};

// How the neighbour scan finds its pairs. Both record the same links in the same order and give
// bit-identical densities: Grid only visits pairs in nearby cells instead of every pair.
enum class NeighbourSearch { AllPairs, Grid };

// The stages after the prediction, each on its own over the particle table and its link table.
// Stage 2: densities (added to) and links (written anew) of the live particles, pos as predicted.
// A link table with room for fewer than count particles is a program fault: the step stops the
// program with a message rather than write past the table.
template <class V>
void NeighbourScan(FluidParticle<V>* particles, int32_t count, NeighbourLinks& links, double h,
                   NeighbourSearch search = NeighbourSearch::Grid);
// Stage 3: pressure := k (density - RestDensity); nearPressure := kNear nearDensity.
template <class V>
void FluidPressures(FluidParticle<V>* particles, int32_t count, const FluidParams<V>& params);
// Stage 4: every recorded pair moves j by +e and i by -e along the pair, through shift.
template <class V>
void FluidRelaxation(FluidParticle<V>* particles, int32_t count, const NeighbourLinks& links);
// Stage 5: the viscous impulse of approaching recorded pairs, on vel and shift; no impulse exceeds
// its pair's closing speed.
template <class V>
void ViscousImpulse(FluidParticle<V>* particles, int32_t count, const NeighbourLinks& links);

// Stages 2 to 5 of the step (stage 5 only while viscosity is on).
template <class V>
void NeighbourStages(FluidParticle<V>* particles, int32_t count, NeighbourLinks& links,
                     const FluidParams<V>& params, bool viscosity, NeighbourSearch search);

// One step of the fluid for particles 0 .. count - 1, in place. Afterwards pos holds the predicted
// positions, shift the displacement that the next step applies first, the densities and pressures
// are those of this step, and links holds this step's links.
template <class V, class WallStage, class MouseStage>
void DensityRelaxation(FluidParticle<V>* particles, int32_t count, NeighbourLinks& links,
                       const FluidParams<V>& params, bool viscosity, const WallStage& wall,
                       MouseStage&& mouse, NeighbourSearch search = NeighbourSearch::Grid) {
  // Stage 1: prediction, with the program's wall and mouse stages, one particle at a time.
  for (int32_t i = 0; i < count; ++i) {
    FluidParticle<V>& p = particles[i];
    p.pos = fluidvec::Add(p.pos, p.shift);
    p.shift = params.gravity;
    wall.Move(p);
    wall.Push(p);
    mouse(p);
    p.density = 0;
    p.nearDensity = 0;
  }
  NeighbourStages(particles, count, links, params, viscosity, search);
}

// A new particle at rest at pos (prev given separately where a program starts it moving), with the
// program's viscosity coefficients; the step writes every other field before it reads it.
template <class V>
inline void MakeFluidParticle(FluidParticle<V>& p, V pos, V prev, double viscLinear,
                              double viscQuadratic) {
  p.pos = pos;
  p.prev = prev;
  p.vel = V{};
  p.shift = V{};
  p.density = 0;
  p.nearDensity = 0;
  p.viscLinear = viscLinear;
  p.viscQuadratic = viscQuadratic;
}

// The colour of a particle: three components of 0 or 1.
struct FluidColour {
  int32_t r = 0;
  int32_t g = 0;
  int32_t b = 0;
};

// n := density rounded (ties to even); hue := 360 - 36 n; sextant := hue / 60 rounded; the sextant
// picks a pure hue: 6 and 0 red, 5 magenta, 4 blue, 3 cyan, 2 green, 1 yellow, -1 magenta.
// Densities of 13 and more (sextant -2 and below) carry on round the same hue circle, sextant taken
// modulo 6 (13 and 14 blue, 15 cyan ...), so every density has one fixed colour and the colour
// never depends on the particle drawn before.
FluidColour DensityColour(double density);
// While viscosity is on, the drawn colour has its red component full; the colour itself is kept.
inline FluidColour ViscosityTint(FluidColour c) { return {1, c.g, c.b}; }
