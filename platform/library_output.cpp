// What the display libraries write to stderr while a driver starts (libX11's refusals, libwayland's
// complaints, WAYLAND_DEBUG's trace) is set aside in a memory file, so that the program's own line
// can say why a display could not be opened; it is passed on to the real stderr whole and in
// order in every case: when the driver starts, when it fails, and when the start crashes, aborts
// or ends with a line.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/kit_state.h"

namespace kit {
namespace {

// The memory file stderr goes to meanwhile (-1 when nothing is set aside), and the real stderr.
std::atomic<int> capture{-1};
std::atomic<int> realStderr{STDERR_FILENO};

// Async-signal-safe.
void WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

}  // namespace

int ReportFd() { return realStderr.load(); }

void SetAsideLibraryOutput() {
  std::fflush(stderr);
  const int file = memfd_create("display-library-output", MFD_CLOEXEC);
  if (file < 0) return;  // the libraries then write straight to stderr
  const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved < 0 || dup2(file, STDERR_FILENO) < 0) {
    close(file);
    if (saved >= 0) close(saved);
    return;
  }
  realStderr.store(saved);
  capture.store(file);
}

// Async-signal-safe: read, write, lseek, dup2 and close only.
void PassOnLibraryOutput(std::string* text) {
  const int file = capture.exchange(-1);
  if (file < 0) return;
  const int saved = realStderr.load();
  char buffer[4096];
  lseek(file, 0, SEEK_SET);
  for (ssize_t n; (n = read(file, buffer, sizeof buffer)) > 0;) {
    WriteAll(saved, buffer, static_cast<size_t>(n));
    if (text != nullptr) text->append(buffer, static_cast<size_t>(n));
  }
  close(file);
  // Should stderr not come back, the saved copy stays the place where the program reports.
  if (dup2(saved, STDERR_FILENO) < 0) return;
  realStderr.store(STDERR_FILENO);
  close(saved);
}

void WriteReport(const std::string& text) { WriteAll(ReportFd(), text.data(), text.size()); }

}  // namespace kit
