// The pacing of page flips and OpenGL presents: 60 frames a second on every screen, since the
// programs' per-frame steps (camera moves, wave time, blob paths) were made for that rate. Each
// present has a deadline one interval after the previous deadline, so the rate does not drift with
// how long a present takes; a frame more than one interval late starts a new schedule instead of
// hurrying to catch up. A function of the times it is given, so tests check it without a clock.
#pragma once

#include <cstdint>

namespace kit {

constexpr uint64_t kFrameIntervalUs = 16667;  // 60 frames a second

struct FrameSchedule {
  bool started = false;
  uint64_t deadlineUs = 0;  // of the last present
};

// The time at which a present asked for at nowUs happens (never before nowUs: a frame whose own
// work and pauses took longer than an interval is not delayed further); moves the schedule on.
inline uint64_t NextPresentTime(FrameSchedule& schedule, uint64_t nowUs,
                                uint64_t intervalUs = kFrameIntervalUs) {
  const uint64_t due = schedule.deadlineUs + intervalUs;
  if (!schedule.started || (nowUs > due && nowUs - due > intervalUs)) {
    schedule = {true, nowUs};
    return nowUs;
  }
  schedule.deadlineUs = due;
  return nowUs > due ? nowUs : due;
}

// For presents that never wait (a page drawn straight onto the shown page, presented while the
// program pauses or waits for a key): whether one is due at nowUs on the same schedule; if so, the
// schedule moves on as for a present made then.
inline bool TakeDuePresent(FrameSchedule& schedule, uint64_t nowUs,
                           uint64_t intervalUs = kFrameIntervalUs) {
  if (schedule.started && nowUs < schedule.deadlineUs + intervalUs) return false;
  NextPresentTime(schedule, nowUs, intervalUs);
  return true;
}

// When the next such present falls due (at once when none was made yet).
inline uint64_t NextDuePresent(const FrameSchedule& schedule, uint64_t nowUs,
                               uint64_t intervalUs = kFrameIntervalUs) {
  return schedule.started ? schedule.deadlineUs + intervalUs : nowUs;
}

}  // namespace kit
