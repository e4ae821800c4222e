// Watching the display's connection, from the moment the program connects to it, to tell a broken
// display from a slow one by what the connection itself shows:
// - it ended (the server or compositor closed it, crashed or was killed): the program ends with
//   "This program lost its display "name" and ends.", whether that shows first in Xlib, in a
//   Wayland error, in a library that crashes on a reply that never came, or nowhere at all (a
//   library spinning on a dead connection): a thread of ours waits for the connection's hang-up;
// - nothing arrived for kSilenceLimitMs while a library waited for the display (a server stopped,
//   a forwarding whose far end hangs): the program ends with the cannot-open line. A slow display
//   (ssh -X across a continent) answers, however late, and opens. This applies while the program
//   starts, until the first frame of its window is shown.
// The libraries wait inside connect() and poll(), which this file takes in place of the C
// library's (exported from the executable: the display libraries are loaded later and bind to
// ours), passing every call that is not a wait on the display straight on.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/kit_state.h"

namespace kit {
namespace {

constexpr int kSilenceLimitMs = 2000;

// Where the display being opened listens: an X display's socket path (also abstract) or TCP port,
// or a Wayland compositor's socket path.
struct DisplayAddress {
  std::string path;
  int port = 0;
};

// A connection to the display as the libraries know it, and our own copy of it, which stays open
// for as long as we ask about its state.
struct Connection {
  std::atomic<int> libraryFd{-1};
  std::atomic<int> ownFd{-1};
};
// SDL's X11 driver opens two connections (the second for requests made from other threads).
constexpr int kMaxConnections = 4;

struct Watch {
  DisplayAddress address;
  std::atomic<bool> expectingConnection{false};
  Connection connections[kMaxConnections];
  std::atomic<int> connectionCount{0};
  int refusedError = 0;  // why the last connection attempt was turned away, 0 if none was
  // Waits on the display count as awaiting its answer until the window shows its first frame.
  std::atomic<bool> awaitingFirstFrame{false};
  std::string silentLine;
  std::thread hangUpWatcher;
  int wakeWatcher[2] = {-1, -1};
};
Watch watch;

// The lost line, made in advance: it is written from signal handlers, which may not allocate.
char lostLine[512] = "This program lost its display and ends.\n";

using PollFn = int (*)(pollfd*, nfds_t, int);
using PpollFn = int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*);
using ConnectFn = int (*)(int, const sockaddr*, socklen_t);

template <typename Fn>
Fn Next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}
PollFn RealPoll() {
  static const PollFn fn = Next<PollFn>("poll");
  return fn;
}
PpollFn RealPpoll() {
  static const PpollFn fn = Next<PpollFn>("ppoll");
  return fn;
}
ConnectFn RealConnect() {
  static const ConnectFn fn = Next<ConnectFn>("connect");
  return fn;
}

DisplayAddress XDisplayAddress(const std::string& name) {
  DisplayAddress at;
  const size_t colon = name.rfind(':');
  if (colon == std::string::npos || colon + 1 >= name.size()) return at;
  char* end = nullptr;
  const long number = std::strtol(name.c_str() + colon + 1, &end, 10);
  if (end == name.c_str() + colon + 1 || number < 0 || number > 59535) return at;
  at.path = "/tmp/.X11-unix/X" + std::to_string(number);
  at.port = 6000 + static_cast<int>(number);
  return at;
}

DisplayAddress WaylandDisplayAddress(const std::string& name) {
  DisplayAddress at;
  if (!name.empty() && name[0] == '/') {
    at.path = name;
  } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    at.path = std::string(runtime) + "/" + name;
  }
  return at;
}

bool IsDisplayAddress(const sockaddr* address, socklen_t length) {
  const DisplayAddress& at = watch.address;
  if (address == nullptr) return false;
  if (address->sa_family == AF_UNIX && !at.path.empty()) {
    const auto* local = reinterpret_cast<const sockaddr_un*>(address);
    const size_t offset = offsetof(sockaddr_un, sun_path);
    if (length <= offset) return false;
    // A path, or the same name in the abstract namespace (a leading NUL), as X servers also offer.
    const char* path = local->sun_path;
    size_t size = length - offset;
    if (path[0] == '\0') ++path, --size;
    const size_t used = strnlen(path, size);
    return used == at.path.size() && std::memcmp(path, at.path.data(), used) == 0;
  }
  if (address->sa_family == AF_INET && at.port != 0 && length >= sizeof(sockaddr_in)) {
    return ntohs(reinterpret_cast<const sockaddr_in*>(address)->sin_port) == at.port;
  }
  if (address->sa_family == AF_INET6 && at.port != 0 && length >= sizeof(sockaddr_in6)) {
    return ntohs(reinterpret_cast<const sockaddr_in6*>(address)->sin6_port) == at.port;
  }
  return false;
}

bool HungUp(const pollfd& state) { return (state.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0; }

// Async-signal-safe: whether the peer closed a connection, or it broke.
bool ConnectionHungUp() {
  for (const Connection& c : watch.connections) {
    const int fd = c.ownFd.load();
    pollfd state{fd, POLLRDHUP, 0};
    if (fd >= 0 && RealPoll()(&state, 1, 0) == 1 && HungUp(state)) return true;
  }
  return false;
}

// Async-signal-safe. The first of the threads (or handlers) that end the program says why; any
// other waits for the end instead of adding a second line.
void ClaimTheEnd() {
  static std::atomic<bool> claimed{false};
  if (!claimed.exchange(true)) return;
  for (;;) pause();
}

[[noreturn]] void WriteLostLineAndEnd() {
  ClaimTheEnd();
  PassOnLibraryOutput(nullptr);
  const int fd = ReportFd();
  const ssize_t written = write(fd, lostLine, std::strlen(lostLine));
  (void)written;
  _exit(1);
}

[[noreturn]] void EndSilent() { EndWithLine(watch.silentLine); }

// Whether a poll waits on the display for as long as it takes: a library awaiting its answer.
bool WaitsOnDisplayForEver(const pollfd* fds, nfds_t count, bool forEver) {
  if (!forEver || !watch.awaitingFirstFrame.load(std::memory_order_relaxed)) return false;
  for (const Connection& c : watch.connections) {
    const int display = c.libraryFd.load(std::memory_order_relaxed);
    for (nfds_t i = 0; display >= 0 && i < count; ++i) {
      if (fds[i].fd == display) return true;
    }
  }
  return false;
}

// --- Fatal signals ---
// A crash, abort or broken pipe on a connection that has ended (Mesa reading a reply that never
// came, a write to a closed socket) is the display's loss; anything else goes on to what was
// there before (the default action, an ignored signal, the sanitizers' report).
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGPIPE};
struct sigaction previousActions[NSIG];

void OnFatalSignal(int signal, siginfo_t* info, void* context) {
  PassOnLibraryOutput(nullptr);
  if (ConnectionHungUp()) WriteLostLineAndEnd();
  const struct sigaction& previous = previousActions[signal];
  if (previous.sa_flags & SA_SIGINFO) {
    previous.sa_sigaction(signal, info, context);
  } else if (previous.sa_handler == SIG_DFL) {
    sigaction(signal, &previous, nullptr);
    raise(signal);  // delivered as this handler returns
  } else if (previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
  }
}

void CatchFatalSignals() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  struct sigaction action {};
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (int signal : kFatalSignals) {
    sigaction(signal, nullptr, &previousActions[signal]);
    // An ignored signal stays ignored (a program started with SIGPIPE ignored gets EPIPE).
    if (previousActions[signal].sa_handler == SIG_IGN &&
        !(previousActions[signal].sa_flags & SA_SIGINFO)) {
      continue;
    }
    sigaction(signal, &action, nullptr);
  }
}

// Xlib calls this when the connection to the X server breaks; its own handler would print two
// lines and exit through the exit handlers, which talk to the dead connection and abort or hang.
int OnXConnectionLost(void* /*display*/) { WriteLostLineAndEnd(); }

using IOErrorHandler = int (*)(void*);
using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
SetIOErrorHandler setXIOErrorHandler = nullptr;
IOErrorHandler previousXIOErrorHandler = nullptr;
using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
SetErrorHandler setXErrorHandler = nullptr;
using GetErrorText = int (*)(Display*, int, char*, int);
GetErrorText getXErrorText = nullptr;
std::string displayName;

// A request the X server refused (the window destroyed by another client, the server out of
// memory). Xlib's own handler would print it and end the process through the exit handlers, from
// inside Xlib: SDL's clean-up then calls back into Xlib mid-request, which aborts or corrupts the
// heap. SDL and Mesa put handlers of their own in place around the requests they expect to fail,
// and put this one back afterwards.
int OnXRequestRefused(Display* display, XErrorEvent* error) {
  char text[256] = "an error";
  if (getXErrorText) getXErrorText(display, error->error_code, text, sizeof text);
  EndWithLine("This program ends: the display \"" + displayName + "\" refused a request (" + text +
              ").");
}

using WaylandGetError = int (*)(void*);
WaylandGetError waylandGetError = nullptr;
void* waylandDisplay = nullptr;

void StopHangUpWatcher() {
  if (!watch.hangUpWatcher.joinable()) return;
  const char wake = 1;
  const ssize_t written = write(watch.wakeWatcher[1], &wake, 1);
  (void)written;
  watch.hangUpWatcher.join();
  close(watch.wakeWatcher[0]);
  close(watch.wakeWatcher[1]);
  watch.wakeWatcher[0] = watch.wakeWatcher[1] = -1;
}

void ForgetConnections() {
  watch.connectionCount.store(0);
  for (Connection& c : watch.connections) {
    c.libraryFd.store(-1);
    const int own = c.ownFd.exchange(-1);
    if (own >= 0) close(own);
  }
}

void NoteConnection(int fd) {
  const int slot = watch.connectionCount.fetch_add(1);
  if (slot >= kMaxConnections) return;
  watch.connections[slot].ownFd.store(fcntl(fd, F_DUPFD_CLOEXEC, 3));
  watch.connections[slot].libraryFd.store(fd);
}

}  // namespace

void WatchDisplay(const std::string& driver, const std::string& name,
                  const std::string& earlierFailures) {
  CatchFatalSignals();
  displayName = name;
  std::snprintf(lostLine, sizeof lostLine, "This program lost its display \"%s\" and ends.\n",
                name.c_str());
  watch.silentLine = (earlierFailures.empty() ? "This program cannot open the display \""
                                              : earlierFailures + " nor \"") +
                     name + "\" (" + (driver == "x11" ? "X11" : "Wayland") +
                     ": it did not answer for " + std::to_string(kSilenceLimitMs / 1000) + " s).";
  watch.address = driver == "x11" ? XDisplayAddress(name) : WaylandDisplayAddress(name);
  watch.refusedError = 0;
  ForgetConnections();
  RealPoll();  // resolved now, not first inside a signal handler
  RealConnect();
  RealPpoll();
  watch.awaitingFirstFrame.store(true);
  watch.expectingConnection.store(true);
  if (driver == "x11") {
    // Loaded now and kept, so the handler is in place before SDL opens the display: SDL loads this
    // same library later.
    if (void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL)) {
      setXIOErrorHandler = reinterpret_cast<SetIOErrorHandler>(dlsym(x11, "XSetIOErrorHandler"));
      if (setXIOErrorHandler) previousXIOErrorHandler = setXIOErrorHandler(OnXConnectionLost);
      setXErrorHandler = reinterpret_cast<SetErrorHandler>(dlsym(x11, "XSetErrorHandler"));
      getXErrorText = reinterpret_cast<GetErrorText>(dlsym(x11, "XGetErrorText"));
    }
  }
}

ConnectionSeen StopWatchingDisplay() {
  watch.expectingConnection.store(false);
  watch.awaitingFirstFrame.store(false);
  ConnectionSeen seen = ConnectionSeen::Never;
  if (ConnectionHungUp()) {
    seen = ConnectionSeen::Ended;
  } else if (watch.connectionCount.load() > 0) {
    seen = ConnectionSeen::Made;
  } else if (watch.refusedError == ECONNREFUSED || watch.refusedError == ENOENT) {
    seen = ConnectionSeen::Refused;
  }
  ForgetConnections();
  if (setXIOErrorHandler) {
    setXIOErrorHandler(previousXIOErrorHandler);
    setXIOErrorHandler = nullptr;
  }
  setXErrorHandler = nullptr;  // the driver that failed is not the one that runs
  return seen;
}

void KeepWatchingDisplay() {
  watch.expectingConnection.store(false);
  // In place of SDL's, which passes the error on to Xlib's handler.
  if (setXErrorHandler) setXErrorHandler(OnXRequestRefused);
  if (watch.connectionCount.load() == 0 || watch.hangUpWatcher.joinable() ||
      pipe2(watch.wakeWatcher, O_CLOEXEC) != 0) {
    return;
  }
  std::vector<pollfd> fds{{watch.wakeWatcher[0], POLLIN, 0}};
  for (const Connection& c : watch.connections) {
    if (c.ownFd.load() >= 0) fds.push_back({c.ownFd.load(), POLLRDHUP, 0});
  }
  watch.hangUpWatcher = std::thread([fds]() mutable {
    for (;;) {
      if (RealPoll()(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
      if (fds[0].revents != 0) return;
      for (size_t i = 1; i < fds.size(); ++i) {
        if (HungUp(fds[i])) WriteLostLineAndEnd();
      }
    }
  });
}

void EndWithLostLine() { WriteLostLineAndEnd(); }

void StopWatchingBeforeQuit() {
  StopHangUpWatcher();
  watch.awaitingFirstFrame.store(false);
  ForgetConnections();
}

void AwaitFirstFrame() { watch.awaitingFirstFrame.store(watch.connectionCount.load() > 0); }

void FirstFrameShown() { watch.awaitingFirstFrame.store(false); }

void EndWithLine(const std::string& line) {
  // A window that cannot be made, an OpenGL that cannot start: when the display went away, that is
  // the reason, and the user is told so.
  CheckDisplayConnection();
  if (ConnectionHungUp()) WriteLostLineAndEnd();
  ClaimTheEnd();
  PassOnLibraryOutput(nullptr);
  WriteReport(line + "\n");
  _exit(1);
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
  // The compositor reported an error: SDL passes that on as one quit event, which must not be
  // taken for the close box.
  if (waylandDisplay != nullptr && waylandGetError != nullptr &&
      waylandGetError(waylandDisplay) != 0) {
    WriteLostLineAndEnd();
  }
}

}  // namespace kit

using kit::watch;

// The C library's connect, poll and ppoll as the display libraries see them. A connection to the
// display being opened is noted (and one that hangs is the display's silence); a wait on the
// display for as long as it takes is bounded by the silence limit while the program starts.
extern "C" int connect(int fd, const sockaddr* address, socklen_t length) {
  if (!watch.expectingConnection.load(std::memory_order_relaxed) ||
      !kit::IsDisplayAddress(address, length)) {
    return kit::RealConnect()(fd, address, length);
  }
  const int flags = fcntl(fd, F_GETFL);
  const bool blocking = flags >= 0 && !(flags & O_NONBLOCK);
  timeval previous{};
  socklen_t size = sizeof previous;
  const bool limited = blocking && getsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &previous, &size) == 0;
  if (limited) {
    // A blocking connect gives up after the send timeout: EINPROGRESS (TCP) or EAGAIN (a local
    // server whose queue of new connections stays full).
    const timeval limit{kit::kSilenceLimitMs / 1000, (kit::kSilenceLimitMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  }
  const int result = kit::RealConnect()(fd, address, length);
  const int error = result == 0 ? 0 : errno;
  if (limited) setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &previous, sizeof previous);
  if (limited && (error == EINPROGRESS || error == EAGAIN)) kit::EndSilent();
  if (result == 0) {
    kit::NoteConnection(fd);
    watch.refusedError = 0;
  } else if (error != EINPROGRESS) {
    watch.refusedError = error;
  }
  errno = error;
  return result;
}

extern "C" int poll(pollfd* fds, nfds_t count, int timeout) {
  if (!kit::WaitsOnDisplayForEver(fds, count, timeout < 0)) {
    return kit::RealPoll()(fds, count, timeout);
  }
  const int ready = kit::RealPoll()(fds, count, kit::kSilenceLimitMs);
  if (ready == 0) kit::EndSilent();
  return ready;
}

extern "C" int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask) {
  if (!kit::WaitsOnDisplayForEver(fds, count, timeout == nullptr)) {
    return kit::RealPpoll()(fds, count, timeout, mask);
  }
  const timespec limit{kit::kSilenceLimitMs / 1000, (kit::kSilenceLimitMs % 1000) * 1000000L};
  const int ready = kit::RealPpoll()(fds, count, &limit, mask);
  if (ready == 0) kit::EndSilent();
  return ready;
}
