// sand_grains: 100 round grains poured from the mouse pointer fall under gravity, bounce off the
// floor and the side walls and push each other apart; grains closer than 4.5 radii are joined by a
// line, and grain 0 stays on the pointer so the pile can be stirred. Any key ends the program.
#pragma once

#include <array>
#include <cstdint>

namespace sand_grains {

inline constexpr int32_t kGrainSlots = 101;  // SandGrains holds 0..100; 0..99 are used
inline constexpr int32_t kGrainCount = 100;
inline constexpr int32_t kPlacedLife = 3500;

struct SandGrain {
  double x = 0, y = 0;    // centre in window pixels, y downwards
  double vx = 0, vy = 0;  // velocity
  double ax = 0, ay = 0;  // acceleration of the next step: (0, 0) at start, (0, 100) after a step
  int32_t life = 0;       // -1 until the grain is placed, then 3500 for good
};

struct State {
  std::array<SandGrain, kGrainSlots> grains{};  // SandGrains
  int32_t grainRadius = 15;                     // GrainRadius R
  double dt = 0.004;
  int16_t page = 0;
  int32_t mx = 0, my = 0;  // the pointer of this frame, its 16-bit coordinates taken as unsigned
};

// Puts an unplaced grain 0 to 9 pixels right of and below (mx, my), moving right and down; four
// draws in this order: x, y, vx, vy.
void PlaceGrain(SandGrain& g, int32_t mx, int32_t my);
// Grain i meets grain j: within 4.5 R they are joined by a white line (ProximityLine), within 4 R
// they are pushed apart by 2 along the line between them (GrainKick). Coincident grains have no
// direction between them and do neither.
void MeetGrains(State& s, int32_t i, int32_t j);
void ProximityLine(const SandGrain& a, const SandGrain& b);
// u: the unit vector from b to a.
void GrainKick(SandGrain& a, SandGrain& b, double ux, double uy);
// One step of one grain: moves on its old velocity, then gravity, damping, floor and side walls.
void StepGrain(SandGrain& g, double dt, int32_t radius);
// Grain 0 is put back on the pointer.
void MouseGrain(State& s);

void Setup(State& s);
// One frame; false once a key waits at its end (the key is left in the ring).
bool Frame(State& s);

}  // namespace sand_grains

// The program: set-up, frames until any key, then the window is closed and the process ends.
void SandPile();
