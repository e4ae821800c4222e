// The key of a frame as the programs read it: 0 unless a key waits; an extended key's prefix 0 is
// replaced by the scan code that follows it, which is then compared like a typed character.
#pragma once

#include "platform/graph.h"

inline int ReadFrameKey() {
  if (!KeyWaiting()) return 0;
  int key = NextKey();
  if (key == 0) key = NextKey();
  return key;
}
