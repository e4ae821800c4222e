// boiling_bubbles: set-up, the bubble routines, one frame and the main routine.
#include "fluids/boiling_bubbles.h"

#include "platform/graph.h"
#include "platform/numbers.h"
#include "platform/runtime.h"

namespace boiling_bubbles {

namespace {

int DrawnRadius(const Bubble& b) { return static_cast<int>(RoundInt(b.radius)); }

}  // namespace

void BubbleRebirth(Bubble& b) {
  b.x = RandomBelow(WindowMaxX());
  b.y = WindowMaxY();
  b.speed = 0;
  b.size = RandomBelow(25) + 1;
  b.radius = 0;
}

void EraseByRedraw(const Bubble& b) {
  SetDrawColor(ColorFromRGB(0, 0, 0));
  DrawCircle(b.x, b.y, DrawnRadius(b));
}

void BubbleFrame(Bubble& b) {
  EraseByRedraw(b);
  b.speed = static_cast<double>(b.speed + 0.07L * b.size);
  b.y = static_cast<int32_t>(RoundInt(b.y - static_cast<long double>(b.speed)));
  if (b.radius < b.size) b.radius = static_cast<double>(b.radius + 0.05L * b.size);
  if (b.y < -10) {
    BubbleRebirth(b);  // not drawn until its next frame
    return;
  }
  SetDrawColor(kBubbleColor);
  DrawCircle(b.x, b.y, DrawnRadius(b));
}

void Setup(State& s) {
  // Page 0 stays both the drawing and the shown page: every circle reaches the window at once.
  OpenGraphWindow(3, 6, "BOXTARELL");
  SeedRandomFromClock();
  for (int16_t i = 0; i < kBubbleCount; ++i) BubbleRebirth(s.bubbles[i]);
}

bool Frame(State& s) {
  PauseMs(kPauseMs);
  for (int16_t i = 0; i < kBubbleCount; ++i) BubbleFrame(s.bubbles[i]);
  return !KeyWaiting();
}

}  // namespace boiling_bubbles

void BoilingBubbles() {
  static boiling_bubbles::State s;
  boiling_bubbles::Setup(s);
  while (boiling_bubbles::Frame(s)) {
  }
  CloseGraphWindow();
  EndProgram();
}
