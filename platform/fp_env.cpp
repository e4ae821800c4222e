// Floating-point traps: the software programs stop on division by zero, invalid operation and
// overflow with the classic run-time error report; library code runs with every exception masked.
#include "platform/fp_env.h"

#include <signal.h>
#include <unistd.h>

#include <cstdint>

namespace {

int ErrorCodeFor(int siCode) {
  switch (siCode) {
    case FPE_FLTDIV:
    case FPE_INTDIV:
      return 200;  // division by zero
    case FPE_FLTOVF:
      return 205;  // floating-point overflow
    default:
      return 207;  // invalid operation, and anything the processor reports otherwise
  }
}

// Only async-signal-safe calls here: the text is assembled by hand and written with write(2).
void OnFloatTrap(int, siginfo_t* info, void*) {
  const int code = ErrorCodeFor(info->si_code);
  char text[64];
  int n = 0;
  for (const char* p = "Runtime error "; *p != '\0'; ++p) text[n++] = *p;
  text[n++] = static_cast<char>('0' + code / 100);
  text[n++] = static_cast<char>('0' + code / 10 % 10);
  text[n++] = static_cast<char>('0' + code % 10);
  for (const char* p = " at $"; *p != '\0'; ++p) text[n++] = *p;
  const uint64_t address = reinterpret_cast<uintptr_t>(info->si_addr);
  for (int shift = 60; shift >= 0; shift -= 4)
    text[n++] = "0123456789ABCDEF"[(address >> shift) & 15];
  text[n++] = '\n';
  ssize_t written = write(STDERR_FILENO, text, static_cast<size_t>(n));
  (void)written;
  _exit(code);
}

}  // namespace

void InstallRunErrorReport() {
  struct sigaction action {};
  action.sa_sigaction = OnFloatTrap;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);
}

void EnableFloatTraps() {
  InstallRunErrorReport();
  // Flags left raised by earlier code must not fire the moment the traps are unmasked.
  feclearexcept(FE_ALL_EXCEPT);
  // Covers both the SSE unit (double) and the x87 unit (long double).
  feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
}

void MaskFloatTraps() { fedisableexcept(FE_ALL_EXCEPT); }

// Flags are cleared before the environment is saved, so restoring it later can never bring back a
// raised x87 flag under an unmasked trap (which would fire at the next x87 instruction).
FloatTrapsMasked::FloatTrapsMasked() {
  feclearexcept(FE_ALL_EXCEPT);
  fegetenv(&saved);
  fedisableexcept(FE_ALL_EXCEPT);
}

// Flags raised by library code are dropped before the traps come back, so a pending x87 exception
// cannot fire later inside program code.
FloatTrapsMasked::~FloatTrapsMasked() {
  feclearexcept(FE_ALL_EXCEPT);
  fesetenv(&saved);
}
