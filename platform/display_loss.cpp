// Noticing that the display went away, wherever that shows first: Xlib's connection-lost callback,
// a Wayland connection left in error, or a crash or broken pipe inside a display library still
// talking to a server that is gone (Mesa's GLX or EGL code, SDL's own set-up). Each ends the
// program with one line and exit code 1 instead of a library's dump or a silent crash.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kit_state.h"

namespace kit {
namespace {

// The line a lost display ends the program with, made in advance: the signal handlers below may
// not allocate.
char lostLine[512] = "This program lost its display and ends.\n";
int reportFd = STDERR_FILENO;

// Where the server of the display in use listens, so that a crash handler can ask whether it is
// still there by knocking: a refused connection means it is gone.
struct ServerAddress {
  bool known = false;
  sockaddr_storage address{};
  socklen_t length = 0;
  bool hasAbstract = false;  // a local X server also listens on an abstract socket
  sockaddr_un abstract{};
};
ServerAddress server;

bool SetUnixPath(sockaddr_un& address, const std::string& path, bool abstractName) {
  const size_t offset = abstractName ? 1 : 0;
  if (path.size() + offset >= sizeof address.sun_path) return false;
  address = {};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  return true;
}

socklen_t AbstractLength(const sockaddr_un& address) {
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 +
                                std::strlen(address.sun_path + 1));
}

// The socket of an X display name ("[host]:N[.S]", "unix:N"); false for forms it does not know.
bool XServerAddress(const std::string& name, ServerAddress& out) {
  const size_t colon = name.rfind(':');
  if (colon == std::string::npos || colon + 1 >= name.size()) return false;
  const std::string host = name.substr(0, colon);
  char* end = nullptr;
  const long number = std::strtol(name.c_str() + colon + 1, &end, 10);
  if (end == name.c_str() + colon + 1 || number < 0 || number > 63535) return false;
  if (host.empty() || host == "unix") {
    sockaddr_un path{};
    const std::string socketPath = "/tmp/.X11-unix/X" + std::to_string(number);
    if (!SetUnixPath(path, socketPath, false)) return false;
    std::memcpy(&out.address, &path, sizeof path);
    out.length = sizeof path;
    out.hasAbstract = SetUnixPath(out.abstract, socketPath, true);
    out.known = true;
    return true;
  }
  if (host.find('/') != std::string::npos) return false;
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(6000 + number);
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr) {
    return false;
  }
  std::memcpy(&out.address, found->ai_addr, found->ai_addrlen);
  out.length = found->ai_addrlen;
  out.known = true;
  freeaddrinfo(found);
  return true;
}

// The socket of a Wayland display name: a path, or a name in XDG_RUNTIME_DIR.
bool WaylandServerAddress(const std::string& name, ServerAddress& out) {
  std::string path = name;
  if (path.empty() || path[0] != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] == '\0') return false;
    path = std::string(runtime) + "/" + (name.empty() ? "wayland-0" : name);
  }
  sockaddr_un address{};
  if (!SetUnixPath(address, path, false)) return false;
  std::memcpy(&out.address, &address, sizeof address);
  out.length = sizeof address;
  out.known = true;
  return true;
}

enum class Knock { Answered, Refused, Unknown };

// Async-signal-safe: socket, connect, poll, getsockopt and close only.
Knock KnockAt(const sockaddr* address, socklen_t length) {
  const int fd = socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return Knock::Unknown;
  int error = connect(fd, address, length) == 0 ? 0 : errno;
  if (error == EINPROGRESS) {
    pollfd wait{fd, POLLOUT, 0};
    if (poll(&wait, 1, 1000) == 1) {
      socklen_t size = sizeof error;
      if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = EINPROGRESS;
    }
  }
  close(fd);
  if (error == 0) return Knock::Answered;
  if (error == ECONNREFUSED || error == ENOENT || error == ECONNRESET || error == ENETUNREACH ||
      error == EHOSTUNREACH) {
    return Knock::Refused;
  }
  return Knock::Unknown;
}

bool ServerGone(const ServerAddress& at) {
  if (!at.known) return false;
  const Knock first = KnockAt(reinterpret_cast<const sockaddr*>(&at.address), at.length);
  if (first != Knock::Refused || !at.hasAbstract) return first == Knock::Refused;
  return KnockAt(reinterpret_cast<const sockaddr*>(&at.abstract), AbstractLength(at.abstract)) ==
         Knock::Refused;
}

[[noreturn]] void WriteLostLineAndEnd() {
  const ssize_t written = write(reportFd, lostLine, std::strlen(lostLine));
  (void)written;
  _exit(1);
}

// A crash, abort or broken pipe: if the display's server is gone, that is why, and the user gets
// the display line; otherwise the signal does what it would have done.
void OnFatalSignal(int signal) {
  if (ServerGone(server)) WriteLostLineAndEnd();
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(signal, &plain, nullptr);
  raise(signal);  // delivered as the handler returns
}

void WatchFatalSignals() {
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGPIPE}) sigaction(signal, &action, nullptr);
}

// Xlib calls this when the connection to the X server breaks; its own handler would print two
// lines and exit through the exit handlers, which talk to the dead connection and abort or hang.
int OnXConnectionLost(void* /*display*/) { WriteLostLineAndEnd(); }

using WaylandGetError = int (*)(void*);
WaylandGetError waylandGetError = nullptr;
void* waylandDisplay = nullptr;

}  // namespace

void SetDisplayReportFd(int fd) { reportFd = fd; }

void EndWithLine(const std::string& line) {
  const std::string text = line + "\n";
  const ssize_t written = write(reportFd, text.data(), text.size());
  (void)written;
  _exit(1);
}

bool DisplayServerRefuses(const std::string& driver, const std::string& name) {
  ServerAddress address;
  const bool known = driver == "x11" ? XServerAddress(name, address)
                                     : driver == "wayland" && WaylandServerAddress(name, address);
  return known && ServerGone(address);
}

void WatchDisplay(const std::string& driver, const std::string& name) {
  std::snprintf(lostLine, sizeof lostLine, "This program lost its display \"%s\" and ends.\n",
                name.c_str());
  server = {};
  if (driver == "x11") {
    XServerAddress(name, server);
    // Loaded now and kept, so the handler is in place before SDL opens the display: SDL loads this
    // same library later.
    if (void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL)) {
      using IOErrorHandler = int (*)(void*);
      using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
      if (auto set = reinterpret_cast<SetIOErrorHandler>(dlsym(x11, "XSetIOErrorHandler"))) {
        set(OnXConnectionLost);
      }
    }
  } else if (driver == "wayland") {
    WaylandServerAddress(name, server);
  }
  WatchFatalSignals();
}

void NoteWindowConnection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return;
  waylandDisplay = info.info.wl.display;
  if (waylandGetError == nullptr) {
    if (void* wayland = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD)) {
      waylandGetError = reinterpret_cast<WaylandGetError>(dlsym(wayland, "wl_display_get_error"));
      dlclose(wayland);  // SDL keeps the library loaded
    }
  }
}

void CheckDisplayConnection() {
  // SDL reports a broken Wayland connection as one quit event, which must not pass for the close
  // box: the connection's own error state says which it was.
  if (waylandDisplay != nullptr && waylandGetError != nullptr &&
      waylandGetError(waylandDisplay) != 0) {
    WriteLostLineAndEnd();
  }
}

}  // namespace kit
