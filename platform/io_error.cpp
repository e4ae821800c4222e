// The pending I/O error: one number for the whole process. While it is non-zero every file
// operation does nothing, so a sequence of reads after a failure yields zeros instead of stopping.
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/runtime.h"
#include "platform/runtime_detail.h"

namespace {
int pending = 0;
}

namespace runtime_detail {

bool IoErrorPending() { return pending != 0; }

void SetIoError(int code) {
  if (pending == 0) pending = code;
}

int OpenErrorFromErrno(int err, const char* name) {
  switch (err) {
    case ENOENT: {
      // A missing file in an existing folder is "file not found"; a missing folder on the way is
      // "path not found".
      const std::string path(name);
      const size_t slash = path.rfind('/');
      if (slash == std::string::npos || slash == 0) return kFileNotFound;
      struct stat info {};
      const bool folderExists =
          stat(path.substr(0, slash).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
      return folderExists ? kFileNotFound : kPathNotFound;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    default:
      return kAccessDenied;  // EACCES, EPERM, EROFS, EISDIR, ETXTBSY ...
  }
}

bool FileUsable(const std::FILE* handle) {
  if (IoErrorPending()) return false;
  if (handle == nullptr) {
    SetIoError(kFileNotOpen);
    return false;
  }
  return true;
}

}  // namespace runtime_detail

int TakeIoError() {
  const int code = pending;
  pending = 0;
  return code;
}

void CheckIoError() {
  if (pending != 0) runtime_detail::RunErrorAt(pending, __builtin_return_address(0));
}
