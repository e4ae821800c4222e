// Replacing a file through a new file beside it, keeping what the user set on the old one.
#include "nodelinks/file_replacement.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace node_link_editor {

namespace {

// As many links as the system itself follows before it gives up on a loop.
constexpr int kMostLinksFollowed = 40;

// The folder part of a path, with its closing slash ("" for a name in the working folder).
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The file a name stands for once its links are followed (a relative link counts from the folder
// the link lies in); the name itself when it is no link or names nothing yet, "" for a loop of
// links or a link that cannot be read.
std::string FollowLinks(std::string path) {
  for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char to[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), to, sizeof to);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof to) return "";
    const std::string next(to, static_cast<size_t>(length));
    path = next[0] == '/' ? next : FolderOf(path) + next;
  }
  return "";
}

// Whether the user may write the file, asked as a plain write would ask: by opening it for writing
// (without truncating it, so nothing changes).
bool MayWrite(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// A new, empty file in the target's folder, so that a rename can put it in place. Its name is
// short and of fixed form whatever the target's name is, which may itself be as long as a name
// can be. While it is written only its owner may read it: the file it replaces may be private.
std::string CreateFileBeside(const std::string& target, bool replacing) {
  static unsigned serial = 0;
  const std::string folder = FolderOf(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string beside =
        folder + ".~" + std::to_string(::getpid()) + "_" + std::to_string(serial++) + ".tmp";
    const int fd =
        ::open(beside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
    if (fd >= 0) {
      ::close(fd);
      return beside;
    }
    if (errno != EEXIST) return "";
  }
  return "";
}

// Whether the file's bytes have reached the disk.
bool SyncFile(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}

// The old file's owner and group where the system lets the user give them (root always; others
// keep at least a group they belong to), then its permission bits. The owner and group come first:
// changing them clears the set-user and set-group bits.
bool KeepAttributes(const std::string& beside, const struct stat& old) {
  if (::chown(beside.c_str(), old.st_uid, old.st_gid) != 0) {
    const int ignored = ::chown(beside.c_str(), static_cast<uid_t>(-1), old.st_gid);
    (void)ignored;
  }
  return ::chmod(beside.c_str(), old.st_mode & 07777) == 0;
}

}  // namespace

bool BeginReplacement(const std::string& name, FileReplacement& r) {
  r = FileReplacement{};
  r.target = FollowLinks(name);
  if (r.target.empty()) return false;
  r.existed = ::stat(r.target.c_str(), &r.old) == 0;
  if (!r.existed && errno != ENOENT) return false;
  // Only a regular file is replaced, and only one the user could have written in place.
  if (r.existed && (!S_ISREG(r.old.st_mode) || !MayWrite(r.target))) return false;
  r.beside = CreateFileBeside(r.target, r.existed);
  return !r.beside.empty();
}

bool FinishReplacement(const FileReplacement& r) {
  if (r.existed && !KeepAttributes(r.beside, r.old)) return false;
  return SyncFile(r.beside) && std::rename(r.beside.c_str(), r.target.c_str()) == 0;
}

void AbandonReplacement(const FileReplacement& r) { std::remove(r.beside.c_str()); }

}  // namespace node_link_editor
