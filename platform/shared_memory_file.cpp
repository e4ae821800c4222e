// Anonymous memory files for buffers shared with a display server.
#include "platform/shared_memory_file.h"

#include <errno.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

int MakeSharedMemoryFile(size_t size) {
  const int fd = memfd_create("page-buffers", MFD_CLOEXEC);
  if (fd < 0) return -1;
  // Growing a file past the size limit raises SIGXFSZ, which would end the process without a word;
  // ignored meanwhile, the call fails with EFBIG instead.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &previous);
  int result;
  do {
    result = ftruncate(fd, static_cast<off_t>(size));
  } while (result != 0 && errno == EINTR);
  const int error = errno;
  sigaction(SIGXFSZ, &previous, nullptr);
  if (result != 0) {
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}
