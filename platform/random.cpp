// The random generator: a 32-bit linear congruential generator, one per process.
#include <time.h>

#include "platform/runtime.h"

namespace {
uint32_t seed = 0;
}

void SeedRandomFromClock() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t ms =
      static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  seed = static_cast<uint32_t>(ms);  // the tick count's low 32 bits
}

void SeedRandom(uint32_t value) { seed = value; }

// The high bits of the product spread the draw evenly over 0..n-1 (the low bits of an LCG are
// poor). A range that is empty draws nothing and gives 0.
int RandomBelow(int n) {
  if (n <= 0) return 0;
  seed = seed * 134775813u + 1u;
  return static_cast<int>((static_cast<uint64_t>(seed) * static_cast<uint32_t>(n)) >> 32);
}
