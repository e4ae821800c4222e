// An ordinary user for tests about files the user may or may not read and write. Root may read and
// write any file, so when the tests run as root such cases switch a child process to the user
// "nobody", whose permission bits then apply.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace testsupport {

struct OrdinaryUser {
  bool found = false;
  uid_t uid = 0;
  gid_t gid = 0;
};

// The user "nobody"; looked up before a fork, since a forked child of a process with threads must
// not use the name service.
inline OrdinaryUser Nobody() {
  const passwd* entry = ::getpwnam("nobody");
  if (entry == nullptr) return {};
  return {true, entry->pw_uid, entry->pw_gid};
}

// Whether cases that need an ordinary user can run: as any user but root, and as root when there
// is a "nobody" to become.
inline bool OrdinaryUserAvailable() { return ::geteuid() != 0 || Nobody().found; }

// In a child process: becomes `nobody` for good (groups, group and user) when the tests run as
// root; any other user stays who they are. False when the switch failed.
inline bool BecomeOrdinaryUser(const OrdinaryUser& nobody) {
  if (::geteuid() != 0) return true;
  return nobody.found && ::setgroups(0, nullptr) == 0 &&
         ::setresgid(nobody.gid, nobody.gid, nobody.gid) == 0 &&
         ::setresuid(nobody.uid, nobody.uid, nobody.uid) == 0;
}

}  // namespace testsupport
