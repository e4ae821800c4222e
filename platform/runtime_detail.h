// Pieces of the run-time services shared between their own source files; programs do not use them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace runtime_detail {

// The classic run-time error numbers of the file layer.
enum IoError : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kReadError = 100,  // also a block read that got fewer records than asked
  kWriteError = 101,
  kFileNotOpen = 103,
  kNotOpenForInput = 104,
  kNotOpenForOutput = 105,
  kBadNumber = 106,   // a token that is not a number of the kind asked
  kRangeError = 201,  // a number that does not fit its kind, or a non-finite word (inf, nan)
};

bool IoErrorPending();
// Records an error unless one is already pending (the first error is the one reported).
void SetIoError(int code);
// Whether an operation on a file may go ahead: no error pending and the file open; otherwise
// records why not (103 for a file that is not open) and says no.
bool FileUsable(const std::FILE* handle);
// The error number for a failed open, from errno and the name that was opened.
int OpenErrorFromErrno(int err, const char* name);

// Number grammar shared by TextToReal and the text-file readers. Each reads the whole span
// text[0..length), which must be followed by a zero byte, and returns kNumberOk when it is a number
// of the kind, kNumberOutOfRange when it is a number that does not fit the kind or a word naming a
// non-finite value ([+-] inf, infinity or nan, in any case), otherwise the 0-based index where the
// text stops being one (length when it ends too early); value is 0 unless kNumberOk.
//   integer: [+-] digits            (within int64)
//   real:    [+-] digits [. digits] [(E|e) [+-] digits]   (finite as a double)
constexpr size_t kNumberOk = static_cast<size_t>(-1);
constexpr size_t kNumberOutOfRange = static_cast<size_t>(-2);
size_t ParseInteger(const char* text, size_t length, int64_t& value);
size_t ParseReal(const char* text, size_t length, double& value);

// Reports "Runtime error N at $address" and ends the process with code N.
[[noreturn]] void RunErrorAt(int code, const void* address);

}  // namespace runtime_detail
