// Process start and end: floating-point traps, loading OpenGL, run-time errors and the exit codes.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/fp_env.h"
#include "platform/gl_api.h"
#include "platform/program_main.h"
#include "platform/runtime.h"

namespace {

// The operands are volatile, so the compiler must load them at run time and cannot fold these
// operations into constants. Folding would skip the processor's exception. The results go to
// volatile sinks so that the operations are not dropped as dead code.
volatile double zero = 0;
volatile double minusOne = -1;
volatile double huge = DBL_MAX;
volatile long double zeroExtended = 0;
volatile int sevenInt = 7;
volatile int zeroInt = 0;
volatile double sink;
volatile long double sinkExtended;
volatile int sinkInt;

// The floating-point operations quietly give infinity or NaN while the exceptions are masked, so
// each test unmasks them with EnableFloatTraps first.
void DivideByZero() { sink = 1.0 / zero; }
void ZeroByZero() { sink = zero / zero; }
void SqrtOfMinusOne() { sink = std::sqrt(minusOne); }
void Overflow() { sink = huge * 10; }
// The extended-precision path is labelled x87 in the case table, so the trap setting must cover it
// as well as plain double arithmetic.
void DivideByZeroExtended() { sinkExtended = 1.0L / zeroExtended; }
void DivideByZeroInteger() { sinkInt = sevenInt / zeroInt; }

// code is both the expected exit status and the number expected in the run-time error report for
// that operation.
struct TrapCase {
  const char* name;
  void (*operation)();
  int code;
};

TEST(FloatTraps, EachTrapStopsWithItsRunTimeError) {
  const TrapCase cases[] = {
    {"division by zero", DivideByZero, 200},
    {"x87 division by zero", DivideByZeroExtended, 200},
    {"0/0", ZeroByZero, 207},
    {"sqrt(-1)", SqrtOfMinusOne, 207},
    {"overflow", Overflow, 205},
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer reports integer division by zero itself
    {"integer division by zero", DivideByZeroInteger, 200},
#endif
  };
  for (const TrapCase& c : cases) {
    // The pattern must match all of stderr: one line with the code, a dollar sign and exactly 16
    // upper-case hexadecimal digits.
    const std::string report =
        "^Runtime error " + std::to_string(c.code) + " at \\$[0-9A-F]{16}\n$";
    // Each case runs in a child process. std::exit(0) is reached only if the operation did not
    // trap, and then the exit-code check fails.
    EXPECT_EXIT(
        {
          EnableFloatTraps();
          c.operation();
          std::exit(0);
        },
        ::testing::ExitedWithCode(c.code), report)
        << c.name;
  }
}

// Exit 1 means a flag survived the masked scope, exit 2 means the enabled set differs from the
// three exceptions, and exit 3 means the last division did not trap.
TEST(FloatTraps, MaskedScopeCarriesOnAndRestoresTheTraps) {
  EXPECT_EXIT(
      {
        EnableFloatTraps();
        {
          FloatTrapsMasked masked;
          DivideByZero();
          ZeroByZero();
          Overflow();
          DivideByZeroExtended();
        }
        // No flag survives the scope, and the traps are back.
        if (std::fetestexcept(FE_ALL_EXCEPT) != 0) std::exit(1);
        if (fegetexcept() != (FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW)) std::exit(2);
        DivideByZero();
        std::exit(3);
      },
      ::testing::ExitedWithCode(200), "Runtime error 200");
}

// With traps on, conversions of out-of-range text and of infinite, NaN or maximal values must
// finish, and exit 0 also needs pos left at 0.
TEST(FloatTraps, ConversionsOfExtremeValuesNeverTrip) {
  EXPECT_EXIT(
      {
        EnableFloatTraps();
        int pos = 0;
        TextToReal("1e400", pos);
        TextToReal("1e-400", pos);
        RealToScientific(std::numeric_limits<double>::infinity());
        RealToScientific(std::nan(""));
        RealToScientific(DBL_MAX);
        RealToFixed(DBL_MAX, 4, 2);
        RealToFixed(-std::numeric_limits<double>::infinity(), 4, 2);
        std::exit(pos == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A masked division leaves no trace, so routineRan is how the child tells that RunMainRoutine
// really called the routine.
bool routineRan = false;
void DividingRoutine() {
  routineRan = true;
  DivideByZero();
}

// Exit 42 needs the routine to have run, RunMainRoutine to return 0 and the GL libraries to be
// loaded, so the division must not have trapped.
TEST(RunMainRoutine, OpenGLProgramsLoadTheLibrariesAndMaskTheTraps) {
  EXPECT_EXIT(
      {
        const int code = RunMainRoutine(DividingRoutine, ProgramKind::OpenGL);
        std::exit(routineRan && code == 0 && GLLibrariesLoaded() ? 42 : 1);
      },
      ::testing::ExitedWithCode(42), "");
}

TEST(RunMainRoutine, SoftwareProgramsTrap) {
  EXPECT_EXIT(RunMainRoutine(DividingRoutine, ProgramKind::Software),
              ::testing::ExitedWithCode(200), "^Runtime error 200 at \\$[0-9A-F]{16}\n$");
}

volatile int zeroDivisor = 0;
void IntegerDividingRoutine() {
  volatile int quotient = 1000 / zeroDivisor;
  (void)quotient;
}

// Both kinds must end with 200, so whatever masking the OpenGL kind applies leaves integer
// division by zero a run-time error.
TEST(RunMainRoutine, IntegerDivisionByZeroIsRunTimeError200InEveryKind) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizer build reports the division itself, before the processor traps";
#endif
  for (ProgramKind kind : {ProgramKind::Software, ProgramKind::OpenGL}) {
    EXPECT_EXIT(RunMainRoutine(IntegerDividingRoutine, kind), ::testing::ExitedWithCode(200),
                "^Runtime error 200 at \\$[0-9A-F]{16}\n$");
  }
}

// A library that cannot be loaded ends the process with 217, and the message must name whichever
// of the two arguments failed.
TEST(RunMainRoutine, ALibraryThatCannotBeLoadedEndsWith217) {
  EXPECT_EXIT(StartOpenGLLibraries("libNoSuchGL.so.1", "libGLU.so.1"),
              ::testing::ExitedWithCode(217),
              "^An unhandled exception occurred: .*libNoSuchGL\\.so\\.1");
  EXPECT_EXIT(StartOpenGLLibraries("libGL.so.1", "libNoSuchGLU.so.1"),
              ::testing::ExitedWithCode(217),
              "^An unhandled exception occurred: .*libNoSuchGLU\\.so\\.1");
}

// libm loads but has none of the GL entry points, so the error must name the first missing one,
// glBegin, and the library.
TEST(LoadGLLibraries, FindsEveryEntryPointOrNamesTheMissingOne) {
  std::string error;
  // A library that loads but lacks the entry points: the first missing one is named.
  EXPECT_FALSE(LoadGLLibraries("libm.so.6", "libGLU.so.1", error));
  EXPECT_NE(error.find("glBegin"), std::string::npos) << error;
  EXPECT_NE(error.find("libm.so.6"), std::string::npos) << error;

  // On success error is left empty and entry points in both gl and glu are set.
  ASSERT_TRUE(LoadGLLibraries("libGL.so.1", "libGLU.so.1", error)) << error;
  EXPECT_TRUE(error.empty());
  EXPECT_TRUE(GLLibrariesLoaded());
  EXPECT_NE(gl::Begin, nullptr);
  EXPECT_NE(gl::BindTexture, nullptr);
  EXPECT_NE(glu::Perspective, nullptr);
  EXPECT_NE(glu::DeleteQuadric, nullptr);
}

// Asking for 0 bytes still yields a non-null block. The last byte of the 1 MiB block is written to
// show the whole size is usable.
TEST(ProcessEnd, RunErrorEndProgramAndHeapBlocks) {
  void* block = nullptr;
  AllocBlock(block, 0);
  EXPECT_NE(block, nullptr);
  FreeBlock(block);
  AllocBlock(block, 1 << 20);
  ASSERT_NE(block, nullptr);
  static_cast<char*>(block)[(1 << 20) - 1] = 1;
  FreeBlock(block);

  // RunError and a request for half the address space both end with 203 and the report, while
  // EndProgram ends with 0 and prints nothing.
  EXPECT_EXIT(RunError(203), ::testing::ExitedWithCode(203),
              "^Runtime error 203 at \\$[0-9A-F]{16}\n$");
  EXPECT_EXIT(EndProgram(), ::testing::ExitedWithCode(0), "");
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's allocator refuses such a size on its own
  EXPECT_EXIT(AllocBlock(block, static_cast<size_t>(-1) / 2), ::testing::ExitedWithCode(203),
              "^Runtime error 203 at \\$[0-9A-F]{16}\n$");
#endif
}

}  // namespace
