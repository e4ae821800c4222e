// Floating-point exception traps. Software programs stop with a run-time error on division by zero
// (200), invalid operation (207) and overflow (205); OpenGL programs run with every exception
// masked.
#pragma once

#include <cfenv>

// Installs the SIGFPE handler that reports "Runtime error N at $address" and exits with code N, so
// an integer division by zero is reported even where the floating-point exceptions stay masked.
void InstallRunErrorReport();
// Installs the SIGFPE handler that reports "Runtime error N at $address" and exits with code N, and
// unmasks division by zero, invalid operation and overflow on the calling thread.
void EnableFloatTraps();
// Masks every floating-point exception on the calling thread.
void MaskFloatTraps();

// While alive, every floating-point exception is masked on this thread; the previous environment is
// restored (with no exception flag left raised) when it ends. Wrap every call into SDL, SDL_ttf,
// FreeType, Mesa or GLU with it, so library code can never trip the program's traps, and create the
// libraries' threads under it, since new threads inherit the creating thread's environment.
struct FloatTrapsMasked {
  std::fenv_t saved;
  FloatTrapsMasked();
  ~FloatTrapsMasked();
  FloatTrapsMasked(const FloatTrapsMasked&) = delete;
  FloatTrapsMasked& operator=(const FloatTrapsMasked&) = delete;
};
