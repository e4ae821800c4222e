// The truss builder: pairs of left clicks make links (snapping to nearby nodes), the right button
// drags a node, Space runs or pauses the damped Verlet step under a downward load. Every link
// remembers its strain, shows it in yellow once it passes 2 and breaks once it passes 20; ten
// relaxation passes a frame pull the links toward their rest lengths, running or paused. Starts
// paused with a ladder bridge in the window; Esc ends the program.
#pragma once

#include <cstdint>

#include "platform/graph.h"
#include "springs/truss.h"

namespace truss_builder {

constexpr double kDt = 0.01;
constexpr double kVelocityRetention = 0.999;
constexpr double kLoadX = 0;
constexpr double kLoadY = -20;  // the step subtracts dt^2 times the load: it pulls downwards
constexpr double kStrainMemory = 0.05;
constexpr double kLabelStrain = 2;
constexpr double kBreakStrain = 20;
constexpr double kGrabReach2 = 100;  // grab and hover: closer than 10 pixels
constexpr double kZeroLength = 0.1;  // the length a relaxation uses for a link of length 0
constexpr int kRelaxationPasses = 10;
constexpr double kWallMargin = 1;
constexpr int kHoverRadius = 10;

struct State {
  truss::Truss truss;
  uint8_t running = 0;        // 0 paused (at start), 1 running
  int32_t pending_click = 0;  // 1 while a first click waits for its second
  int32_t click_x = 0, click_y = 0;
  int32_t held_node = -1;
  int16_t page = 0;
  int32_t mouse_x = 0, mouse_y = 0, buttons = 0;
  uint8_t key = 0;  // the frame's key code, 0 when none
  int max_x = 0, max_y = 0;
  Color grey = 0, white = 0, red = 0, yellow = 0;
};

// strain := 0.05 strain + (rest - length) for the link in slot, its length measured between its
// ends as they stand. A link held at a constant length error e settles at e / 0.95.
void LinkStrain(truss::Truss& t, int32_t slot);

// The damped step of every node: Verlet under its load, then the old position placed so that the
// next step carries 0.999 of this step's motion.
void VerletStep(truss::Truss& t);

// One pass over the used links in slot order, each moving its two ends half the length error
// each along the link.
void ConstraintRelaxation(truss::Truss& t);

// Every node gets the load (0, -20) and is kept 1 pixel inside the window; old positions stay.
void LoadsAndWalls(truss::Truss& t, int maxX, int maxY);

void Setup(State& s);
// One frame; false once Esc has been read (at the end of the frame).
bool Frame(State& s);

}  // namespace truss_builder

// The program: set-up, frames until Esc, then the window is closed and the process ends.
void TrussBuilder();
