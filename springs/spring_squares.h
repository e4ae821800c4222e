// Spring squares: two small squares of mass points joined by springs drop onto the floor of the
// window. Their shape is held by position relaxation (101 passes a frame, the start) or by spring
// forces (one pass); a press of the right button alone switches between them. The left button
// alone drags the nearest point; any key ends the program.
#pragma once

#include <array>
#include <cstdint>

namespace spring_squares {

constexpr int kCapacity = 1001;  // slots 0..1000 in each table
constexpr double kStepFactor = 0.1;
constexpr double kRelaxGravity = 0.5;  // acceleration, relaxation mode
constexpr double kForceGravity = 5;    // force on a mass of kMass, force mode
constexpr double kMass = 0.1;
constexpr double kDeadBand = 0.1;
constexpr double kPickStart = 1e32;  // squared distance

constexpr int32_t kForceMode = 0;
constexpr int32_t kRelaxationMode = 1;

struct SquarePoint {
  double x = 0;
  double y = 0;
  double old_x = 0;  // position before the last step
  double old_y = 0;
  double force_x = 0;  // gathered in the current pass (force mode); 0 after every step
  double force_y = 0;
};

struct SquareSpring {
  int32_t a = 0;
  int32_t b = 0;
  double rest = 0;
  double corr_x = 0;  // the correction or force applied in the last pass in which it acted
  double corr_y = 0;
  double stiffness = 0;
};

struct State {
  std::array<SquarePoint, kCapacity> points{};
  int32_t pointCount = 0;
  std::array<SquareSpring, kCapacity> springs{};
  int32_t springCount = 0;
  int32_t solverMode = kRelaxationMode;
  int32_t previousButtons = 0;
  int16_t page = 0;
  int mouseX = 0;
  int mouseY = 0;
  int mouseButtons = 0;
};

int32_t AddSquarePoint(State& s, double x, double y);
void AddSquareSpring(State& s, int32_t a, int32_t b, double stiffness);

// One pass of the given mode: every spring acts (outside the dead band), then every point steps
// and is held inside the side walls and above the floor.
void SolverPass(State& s, int32_t mode);
// With the left button alone, the point nearest (x, y) is put there, its old position kept.
// Returns the chosen index, -1 when none.
int32_t NearestPointPick(State& s, int x, int y, int buttons);
// A change of the button set to exactly 2 (right button alone) flips the solver; the set is then
// remembered for the next frame.
void SolverToggle(State& s, int buttons);

void Setup(State& s);
// One frame; false once a key waits (it is not taken).
bool Frame(State& s);

}  // namespace spring_squares

// The program: set-up, frames until a key waits, then the window is closed and the process ends.
void SpringSquares();
