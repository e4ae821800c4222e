// Heap blocks, fatal run-time errors and the end of the program.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/runtime.h"
#include "platform/runtime_detail.h"

namespace runtime_detail {

void RunErrorAt(int code, const void* address) {
  std::fflush(stdout);
  std::fprintf(stderr, "Runtime error %d at $%016llX\n", code,
               static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
  std::fflush(stderr);
  _exit(code);
}

}  // namespace runtime_detail

void RunError(int code) { runtime_detail::RunErrorAt(code, __builtin_return_address(0)); }

void AllocBlock(void*& block, size_t size) {
  // A block of no bytes still gets an address of its own, so a null pointer only means failure.
  block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) runtime_detail::RunErrorAt(203, __builtin_return_address(0));
}

void FreeBlock(void* block) { std::free(block); }

// std::exit runs the clean-up that the window layer registered with atexit (closing the window).
void EndProgram() {
  std::fflush(stdout);
  std::exit(0);
}
