// boiling_bubbles: 51 bubbles rise from the bottom edge, faster and faster while they grow to their
// size, and start again at the bottom once they have left the top. The picture is drawn straight
// onto the shown page and never cleared: each bubble is erased by drawing its last circle again in
// black (EraseByRedraw), so overlapping bubbles cut gaps into each other. Any key ends the program.
#pragma once

#include <array>
#include <cstdint>

namespace boiling_bubbles {

inline constexpr int16_t kBubbleCount = 51;
inline constexpr int kPauseMs = 4;
inline constexpr uint32_t kBubbleColor = 15;  // palette entry 15: white (252, 252, 252)

struct Bubble {
  int32_t x = 0;      // centre x, fixed for the bubble's life
  int32_t y = 0;      // centre y, y downwards
  int32_t size = 0;   // full radius, 1..25
  double speed = 0;   // pixels risen a frame
  double radius = 0;  // current radius, from 0 up to about size
};

struct State {
  std::array<Bubble, kBubbleCount> bubbles{};  // Bubbles
};

// Starts a bubble on the bottom row: x first, then size, drawn at random.
void BubbleRebirth(Bubble& b);
// Draws the circle the bubble showed since the previous frame again in black.
void EraseByRedraw(const Bubble& b);
// One frame of one bubble: erased, risen, grown, then reborn below y = -10 or drawn again.
void BubbleFrame(Bubble& b);

void Setup(State& s);
// One frame; false once a key waits at its end (the key is left in the ring).
bool Frame(State& s);

}  // namespace boiling_bubbles

// The program: set-up, frames until any key, then the window is closed and the process ends.
void BoilingBubbles();
