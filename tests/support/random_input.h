// Seeded random input for headless program runs: typed keys, held keys, mouse buttons and a pointer
// anywhere in the window, each held for a random number of frames (long enough to pour or drag).
// Programs run under it with their floating-point traps on, so a frame that would end with a
// run-time error ends the test process instead.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/test_hooks.h"

namespace testsupport {

struct RandomInputPlan {
  int width = 800;  // the pointer goes anywhere in 0..width-1, 0..height-1
  int height = 600;
  std::vector<std::vector<int>> keys;  // key code sequences to type, e.g. {13}, {0, 72}, {'a'}
  std::vector<int> heldKeys;           // virtual-key codes that may be held
  std::vector<int> buttonSets = {0, 1, 2, 3, 4, 1 | 8, 2 | 16};  // mouse button sets to use
  int minHold = 1;         // frames an input state lasts, at least
  int maxHold = 90;        // and at most
  double keyChance = 0.3;  // chance that a change of input also types one key sequence
};

// Runs frame() up to `frames` times under input drawn from `seed`; stops early when frame()
// returns false. Returns the number of frames run.
template <class FrameFn>
int RunRandomInput(uint32_t seed, int frames, const RandomInputPlan& plan, FrameFn&& frame) {
  std::mt19937 rng(seed);
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
  int left = 0;
  int x = plan.width / 2, y = plan.height / 2, buttons = 0;
  std::vector<bool> held(plan.heldKeys.size(), false);
  for (int f = 0; f < frames; ++f) {
    if (left-- <= 0) {
      left = plan.minHold + pick(plan.maxHold - plan.minHold + 1);
      x = pick(plan.width);
      y = pick(plan.height);
      buttons = plan.buttonSets.empty() ? 0 : plan.buttonSets[pick(plan.buttonSets.size())];
      for (size_t k = 0; k < held.size(); ++k) {
        held[k] = pick(4) == 0;
        testhooks::SetHeldKey(plan.heldKeys[k], held[k]);
      }
      if (!plan.keys.empty() && pick(1000) < plan.keyChance * 1000)
        testhooks::InjectKeyCodes(plan.keys[pick(plan.keys.size())]);
    } else if (pick(4) == 0) {
      // Drags: the pointer wanders while the buttons stay as they are.
      x = std::min(plan.width - 1, std::max(0, x + pick(41) - 20));
      y = std::min(plan.height - 1, std::max(0, y + pick(41) - 20));
    }
    testhooks::InjectMouse(x, y, buttons);
    if (!frame()) return f + 1;
  }
  return frames;
}

}  // namespace testsupport
