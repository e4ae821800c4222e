// Memory to share with a display server: an anonymous file the server maps too (Wayland's wl_shm
// takes its descriptor).
#pragma once

#include <cstddef>

// A new close-on-exec memory file of this many bytes, or -1 with errno set when the system gives
// none. A file-size limit (RLIMIT_FSIZE) below the size fails the call with EFBIG rather than
// ending the process with SIGXFSZ, so the caller can say why.
int MakeSharedMemoryFile(size_t size);
