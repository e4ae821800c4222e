// Process start around a program's main routine.
#include "platform/program_main.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/fp_env.h"
#include "platform/gl_api.h"

void StartOpenGLLibraries(const char* glLibrary, const char* gluLibrary) {
  std::string error;
  bool loaded;
  {
    // Library constructors run inside dlopen: they must not meet the program's traps.
    FloatTrapsMasked masked;
    loaded = LoadGLLibraries(glLibrary, gluLibrary, error);
  }
  if (!loaded) {
    std::fprintf(stderr, "An unhandled exception occurred: %s\n", error.c_str());
    std::fflush(stderr);
    std::exit(217);
  }
}

int RunMainRoutine(void (*routine)(), ProgramKind kind) {
  if (kind == ProgramKind::OpenGL) {
    // The OpenGL programs carry on with infinities and not-a-number values; an integer division
    // by zero still stops them with the run-time error report.
    MaskFloatTraps();
    InstallRunErrorReport();
    StartOpenGLLibraries("libGL.so.1", "libGLU.so.1");
  } else {
    EnableFloatTraps();
  }
  routine();
  return 0;
}
