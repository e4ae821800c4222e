// Process start and end around a program's main routine.
#pragma once

enum class ProgramKind {
  Software,  // floating-point division by zero, invalid operation and overflow stop the program
  OpenGL,    // OpenGL and GLU are loaded by name first; floating-point exceptions are masked
};

// Starts the platform for the kind of program, runs the routine and returns the exit code (0) when
// the routine returns. A library that cannot be loaded ends the process with code 217 before the
// routine runs.
int RunMainRoutine(void (*routine)(), ProgramKind kind);

// The OpenGL programs' start: loads the two libraries by name and looks up every entry point; when
// that fails, reports the unhandled exception on the console and ends the process with code 217.
void StartOpenGLLibraries(const char* glLibrary, const char* gluLibrary);
