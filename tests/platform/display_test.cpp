// The display rules: a program runs only on the display its environment names (or on a driver
// chosen on purpose); a display that cannot be opened, sends nothing while the program waits for
// it to start, or goes away (from the first connection on) ends it with one line and exit code 1;
// a slow display opens. Each case runs in a child process, which a hang cannot keep for ever (its
// alarm ends it long after any answer could have come).
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/gl_api.h"
#include "platform/graph.h"
#include "platform/kit_state.h"

// After gtest and the kit: Xlib's macros (None, Bool, Status) would rewrite names in their headers.
#include <X11/Xlib.h>

namespace {

// Ends a child whose display never lets it go: only a hang reaches this.
void GuardAgainstAHang() { alarm(120); }

// The name of local X display n.
std::string XDisplayName(int n) {
  std::string name = ":";
  name += std::to_string(n);
  return name;
}

// The environment of a program started on a desktop: no driver chosen, only DISPLAY.
void UseXDisplay(const std::string& display) {
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("WAYLAND_DISPLAY");
  setenv("DISPLAY", display.c_str(), 1);
}

// An X display number with no server behind it on this machine.
int FreeDisplayNumber() {
  for (int n = 987; n < 1100; ++n) {
    struct stat st;
    const std::string socketPath = "/tmp/.X11-unix/X" + std::to_string(n);
    const std::string lockPath = "/tmp/.X" + std::to_string(n) + "-lock";
    if (stat(socketPath.c_str(), &st) != 0 && stat(lockPath.c_str(), &st) != 0) return n;
  }
  return -1;
}

TEST(Display, NoServerThereEndsWithALineNamingIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int n = FreeDisplayNumber();
  ASSERT_GE(n, 0);
  const std::string display = XDisplayName(n);
  EXPECT_EXIT(
      {
        UseXDisplay(display);
        OpenGraphWindow(3, 6, "NONE");
        ShowPage(1);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1),
      "^This program cannot open the display \"" + display +
          "\" \\(X11: no X server is running there\\)\\.\n$");
}

// Starts a private X server and returns its display number, or -1. With an authority file, the
// server lets in only clients that show its cookie.
int StartXServer(pid_t& server, const std::string& authority = "") {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  server = fork();
  if (server == 0) {
    close(fds[0]);
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test (or the child) that started it
    // The server's own complaints (display numbers already taken on a desktop) stay out of the
    // stderr the test reads the program's line from.
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, STDERR_FILENO);
    // -noreset: cases run one after another on one server, and the reset it would go through when
    // its last client leaves (extensions and OpenGL set up anew) can keep the next case's
    // connection waiting longer than the silence limit on a busy machine.
    const std::string fd = std::to_string(fds[1]);
    if (authority.empty()) {
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
    } else {
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp", "-noreset", "-auth", authority.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  close(fds[1]);
  // The server writes the number and the line end separately, and ends itself if the pipe is
  // closed in between: read up to the line end.
  std::string text;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') text += c;
  close(fds[0]);
  return c == '\n' && !text.empty() ? std::atoi(text.c_str()) : -1;
}

// Starts the display relay (tests/support/display_relay.cpp) with these arguments and returns the
// first line it prints: the display number it listens as, or "ready". It ends with its parent.
std::string StartRelay(const std::vector<std::string>& arguments, pid_t& relay) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  relay = fork();
  if (relay == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    std::vector<char*> argv{const_cast<char*>(DISPLAY_RELAY)};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(DISPLAY_RELAY, argv.data());
    _exit(127);
  }
  close(fds[1]);
  std::string line;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') line += c;
  close(fds[0]);
  return line;
}

void Stop(pid_t process) {
  if (process <= 0) return;
  kill(process, SIGCONT);
  kill(process, SIGKILL);
  waitpid(process, nullptr, 0);
}

// A private X server, and the relays put in front of it; all of them end with the test.
struct Servers {
  pid_t x = 0;
  int number = -1;
  std::vector<pid_t> relays;
  Servers() { number = StartXServer(x); }
  ~Servers() {
    for (pid_t relay : relays) Stop(relay);
    Stop(x);
  }
  std::string SocketPath() const { return "/tmp/.X11-unix/X" + std::to_string(number); }
  // The X display reached through a relay with these settings in front of the server.
  std::string ThroughRelay(std::vector<std::string> settings) {
    settings.insert(settings.begin(), {"--to", SocketPath()});
    pid_t relay = 0;
    const std::string n = StartRelay(settings, relay);
    relays.push_back(relay);
    return "127.0.0.1:" + n;
  }
};

// A program's start on either kind of window, up to a few frames shown.
void ShowAFewFrames(bool opengl) {
  std::string error;
  if (opengl && !LoadGLLibraries("libGL.so.1", "libGLU.so.1", error)) std::exit(4);
  OpenGraphWindow(3, 6, "FRAMES");
  if (opengl) SelectGLTarget(1);
  for (int frame = 0; frame < 3; ++frame) {
    if (opengl) {
      gl::Clear(GL_COLOR_BUFFER_BIT);
      SetRefreshMode(2);
    } else {
      ClearWindow();
      ShowPage(frame % 2);
    }
  }
}

void StartOn(const std::string& display, bool opengl) {
  GuardAgainstAHang();
  UseXDisplay(display);
  ShowAFewFrames(opengl);
  std::exit(0);
}

// A display whose far end takes the connection and then sends nothing, at any point of the start
// (a server stopped, a forwarding gone silent): the line, however far the start had come.
TEST(Display, SilentDisplayEndsWithALine) {
  GTEST_FLAG_SET(death_test_style, "fast");
  // The listening socket here accepts in the kernel and says nothing.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int n = 200;  // X display n listens on TCP port 6000 + n
  for (; n < 400; ++n) {
    address.sin_port = htons(static_cast<uint16_t>(6000 + n));
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
  }
  ASSERT_LT(n, 400);
  ASSERT_EQ(listen(listener, 4), 0);
  Servers servers;
  ASSERT_GE(servers.number, 0);
  struct Case {
    const char* name;
    std::string display;
    bool opengl;
  };
  const Case cases[] = {
      {"a listener that never answers", "127.0.0.1:" + std::to_string(n), false},
      // Byte counts measured through the relay: the server's set-up, SDL's own start, and the
      // OpenGL window with its first frame (a frame's picture alone is about 1.9 MB).
      {"silent in the set-up", servers.ThroughRelay({"--silent-after", "2000"}), false},
      {"silent while SDL starts", servers.ThroughRelay({"--silent-after", "20000"}), false},
      {"silent while the OpenGL window opens", servers.ThroughRelay({"--silent-after", "100000"}),
       true},
      {"silent in the first OpenGL frame", servers.ThroughRelay({"--silent-after", "400000"}),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(StartOn(c.display, c.opengl), ::testing::ExitedWithCode(1),
                "^This program cannot open the display \"127\\.0\\.0\\.1:[0-9]+\" \\(X11: it did "
                "not answer for 2 s\\)\\.\n$");
  }
  // A stopped server: the same, on its local socket.
  kill(servers.x, SIGSTOP);
  EXPECT_EXIT(StartOn(XDisplayName(servers.number), false), ::testing::ExitedWithCode(1),
              "^This program cannot open the display \":[0-9]+\" \\(X11: it did not answer for 2 "
              "s\\)\\.\n$");
  kill(servers.x, SIGCONT);
  close(listener);
}

// A display across a continent (150 ms for each round trip) is slow, not broken: both kinds of
// window open and show their frames.
TEST(Display, SlowDisplayOpens) {
  GTEST_FLAG_SET(death_test_style, "fast");
  Servers servers;
  ASSERT_GE(servers.number, 0);
  const std::string slow = servers.ThroughRelay({"--delay", "75"});
  for (bool opengl : {false, true}) {
    SCOPED_TRACE(opengl ? "OpenGL" : "pages");
    EXPECT_EXIT(StartOn(slow, opengl), ::testing::ExitedWithCode(0), "");
  }
}

// Runs frames of either program kind in a real window on this display, does `midway` after a few,
// and keeps going: the kit must end the program. The frame count only keeps a broken kit from
// running the test for ever.
void RunFramesAround(const std::string& display, bool opengl, const std::function<void()>& midway) {
  GuardAgainstAHang();
  UseXDisplay(display);
  std::string error;
  if (opengl && !LoadGLLibraries("libGL.so.1", "libGLU.so.1", error)) std::exit(4);
  OpenGraphWindow(3, 6, "MIDWAY");
  if (opengl) SelectGLTarget(1);
  for (int frame = 0; frame < 1200; ++frame) {
    if (frame == 10) midway();
    if (opengl) {
      gl::Clear(GL_COLOR_BUFFER_BIT);
      SetRefreshMode(2);
    } else {
      ClearWindow();
      ShowPage(frame % 2);
    }
  }
  std::exit(0);
}

// The X server killed, or ended in order, under a running program.
TEST(Display, LostWhileRunningEndsWithALine) {
  GTEST_FLAG_SET(death_test_style, "fast");
  for (bool opengl : {false, true}) {
    for (int signal : {SIGKILL, SIGTERM}) {
      SCOPED_TRACE(std::string(opengl ? "OpenGL, " : "pages, ") + strsignal(signal));
      EXPECT_EXIT(
          {
            Servers own;
            RunFramesAround(XDisplayName(own.number), opengl, [&] { kill(own.x, signal); });
          },
          ::testing::ExitedWithCode(1),
          "^This program lost its display \":[0-9]+\" and ends\\.\n$");
    }
  }
}

// Destroys every top-level window on the display from a connection of its own: with no window
// manager running, the program's window is the only one.
void DestroyTheWindows(const std::string& display) {
  Display* other = XOpenDisplay(display.c_str());
  if (other == nullptr) std::exit(5);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  XQueryTree(other, DefaultRootWindow(other), &root, &parent, &children, &count);
  for (unsigned i = 0; i < count; ++i) XDestroyWindow(other, children[i]);
  if (children != nullptr) XFree(children);
  XSync(other, False);
  XCloseDisplay(other);
}

// A request the X server refuses (here the window destroyed by another client, as a session or a
// window manager may do) ends the program with one line, never through the exit handlers from
// inside Xlib (SDL's clean-up calling back into Xlib mid-request aborts or corrupts the heap).
TEST(Display, RefusedRequestEndsWithALine) {
  GTEST_FLAG_SET(death_test_style, "fast");
  Servers servers;
  ASSERT_GE(servers.number, 0);
  const std::string display = XDisplayName(servers.number);
  for (bool opengl : {false, true}) {
    SCOPED_TRACE(opengl ? "OpenGL" : "pages");
    EXPECT_EXIT(
        RunFramesAround(display, opengl, [&] { DestroyTheWindows(display); }),
        ::testing::ExitedWithCode(1),
        "^This program ends: the display \":[0-9]+\" refused a request \\(Bad[^\n]*\\)\\.\n$");
  }
}

// A display that goes away while the program is busy elsewhere (inside a library spinning on the
// dead connection, as libdecor can after a compositor's clean exit): the connection's hang-up
// alone ends it.
TEST(Display, LostWhileBusyElsewhereEndsWithALine) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        GuardAgainstAHang();
        Servers own;
        UseXDisplay(XDisplayName(own.number));
        OpenGraphWindow(3, 6, "BUSY");
        ShowPage(1);
        kill(own.x, SIGTERM);
        volatile unsigned spin = 0;
        for (;;) spin = spin + 1u;
      },
      ::testing::ExitedWithCode(1), "^This program lost its display \":[0-9]+\" and ends\\.\n$");
}

// A server that goes away while the program starts, after it took the connection: the lost line,
// wherever the start was (Mesa meets the ended connection as a reply that never came).
TEST(Display, ConnectionEndedWhileStartingEndsWithTheLostLine) {
  GTEST_FLAG_SET(death_test_style, "fast");
  Servers servers;
  ASSERT_GE(servers.number, 0);
  struct Case {
    const char* bytes;
    bool opengl;
  };
  for (const Case& c :
       {Case{"10000", false}, Case{"30000", false}, Case{"100000", true}, Case{"400000", true}}) {
    SCOPED_TRACE(std::string(c.opengl ? "OpenGL, ended after " : "pages, ended after ") + c.bytes);
    const std::string display = servers.ThroughRelay({"--close-after", c.bytes});
    EXPECT_EXIT(StartOn(display, c.opengl), ::testing::ExitedWithCode(1),
                "^This program lost its display \"127\\.0\\.0\\.1:[0-9]+\" and ends\\.\n$");
  }
}

// Why a display could not be opened, as the display libraries tell it (their own lines passed on
// before it) or as the connection showed it, in the program's one line: every display tried is
// named.
TEST(Display, CannotOpenSaysWhyForEachDisplayTried) {
  // The children are forked, not started afresh: they must not make folders of their own above.
  GTEST_FLAG_SET(death_test_style, "fast");
  const int n = FreeDisplayNumber();
  ASSERT_GE(n, 0);
  const std::string x = XDisplayName(n);
  char runtimeDir[] = "/tmp/display_test_XXXXXX";
  ASSERT_NE(mkdtemp(runtimeDir), nullptr);
  // A compositor's socket that takes connections and never answers, and one whose every
  // connection is ended at once (a relay to nowhere); an X display that does the same.
  const std::string silentPath = std::string(runtimeDir) + "/wayland-silent";
  const int silent = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un silentAddress{};
  silentAddress.sun_family = AF_UNIX;
  std::snprintf(silentAddress.sun_path, sizeof silentAddress.sun_path, "%s", silentPath.c_str());
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&silentAddress), sizeof silentAddress), 0);
  ASSERT_EQ(listen(silent, 4), 0);
  pid_t closing = 0, closingX = 0;
  ASSERT_EQ(StartRelay({"--to", "/nonexistent", "--at", std::string(runtimeDir) + "/wayland-gone"},
                       closing),
            "ready");
  const std::string closingDisplay = "127.0.0.1:" + StartRelay({"--to", "/nonexistent"}, closingX);
  struct Case {
    const char* name;
    const char* display;  // DISPLAY, nullptr for unset
    const char* wayland;  // WAYLAND_DISPLAY
    const char* runtime;  // XDG_RUNTIME_DIR
    const char* driver;   // SDL_VIDEODRIVER
    std::string expected;
  };
  const Case cases[] = {
      {"Wayland without XDG_RUNTIME_DIR", nullptr, "wayland-test", nullptr, nullptr,
       "^error: XDG_RUNTIME_DIR is invalid or not set in the environment\\.\nThis program cannot "
       "open the display \"wayland-test\" \\(Wayland: XDG_RUNTIME_DIR is invalid or not set in the "
       "environment\\)\\.\n$"},
      {"both displays unreachable", x.c_str(), "wayland-test", runtimeDir, nullptr,
       "^This program cannot open the display \"" + x +
           "\" \\(X11: no X server is running there\\) nor \"wayland-test\" \\(Wayland: no "
           "compositor is running there\\)\\.\n$"},
      {"a silent compositor after an unreachable X server", x.c_str(), "wayland-silent", runtimeDir,
       nullptr,
       "^This program cannot open the display \"" + x +
           "\" \\(X11: no X server is running there\\) nor \"wayland-silent\" \\(Wayland: it did "
           "not answer for 2 s\\)\\.\n$"},
      {"an X server that closes the connection in the handshake", closingDisplay.c_str(), nullptr,
       nullptr, nullptr,
       "^This program cannot open the display \"" + closingDisplay +
           "\" \\(X11: the display closed the connection\\)\\.\n$"},
      {"a compositor that goes away after taking the connection", nullptr, "wayland-gone",
       runtimeDir, nullptr, "^This program lost its display \"wayland-gone\" and ends\\.\n$"},
      // An empty SDL_VIDEODRIVER would let SDL fall back to its invisible drivers.
      {"SDL_VIDEODRIVER set but empty", x.c_str(), nullptr, nullptr, "",
       "^This program cannot open the display \"" + x + "\" \\(X11: no X server"},
      // SDL takes driver names in any case, and so does the kit.
      {"a driver named in capitals", x.c_str(), nullptr, nullptr, "X11",
       "^This program cannot open the display \"" + x + "\" \\(X11: no X server"},
      {"a Wayland driver chosen with no compositor", x.c_str(), nullptr, runtimeDir, "wayland",
       "^This program cannot open the display \"wayland-0\" \\(Wayland: no compositor"},
  };
  const auto setOrUnset = [](const char* name, const char* value) {
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          GuardAgainstAHang();
          setOrUnset("DISPLAY", c.display);
          setOrUnset("WAYLAND_DISPLAY", c.wayland);
          setOrUnset("XDG_RUNTIME_DIR", c.runtime);
          setOrUnset("SDL_VIDEODRIVER", c.driver);
          OpenGraphWindow(3, 6, "WHY");
          ShowPage(1);
          std::exit(0);
        },
        ::testing::ExitedWithCode(1), c.expected);
  }
  Stop(closing);
  Stop(closingX);
  close(silent);
  unlink(silentPath.c_str());
  unlink((std::string(runtimeDir) + "/wayland-gone").c_str());
  rmdir(runtimeDir);
}

// A server that wants a cookie the program does not have: libX11's lines, passed on as they are,
// become the reason.
TEST(Display, RefusedAuthorisationIsTheReason) {
  // The child is forked, not started afresh: it must not run the server start above again.
  GTEST_FLAG_SET(death_test_style, "fast");
  char authority[] = "/tmp/display_test_auth_XXXXXX";
  const int fd = mkstemp(authority);
  ASSERT_GE(fd, 0);
  close(fd);
  // An authority file holding one cookie for every display of this host.
  const std::string add = std::string("xauth -q -f ") + authority +
                          " add :0 MIT-MAGIC-COOKIE-1 0123456789abcdef0123456789abcdef" +
                          " >/dev/null 2>&1";
  ASSERT_EQ(std::system(add.c_str()), 0);
  pid_t server = 0;
  const int n = StartXServer(server, authority);
  ASSERT_GE(n, 0);
  EXPECT_EXIT(
      {
        GuardAgainstAHang();
        UseXDisplay(XDisplayName(n));
        setenv("XAUTHORITY", "/dev/null", 1);
        OpenGraphWindow(3, 6, "REFUSED");
        ShowPage(1);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1),
      "^Authorization required[^\n]*\n\nThis program cannot open the display \":[0-9]+\" \\(X11: "
      "the server refused authorisation: Authorization required[^\n]*\\)\\.\n$");
  Stop(server);
  unlink(authority);
}

// A crash, abort or broken pipe is the display's loss only when the program's own connection
// ended; otherwise it goes where it went before the kit was there: an earlier handler, an ignored
// signal, the default action.
TEST(Display, FatalSignalsAreTheDisplaysOnlyWhenItsConnectionEnded) {
  // The children are forked, not started afresh: they must not run the server start again.
  GTEST_FLAG_SET(death_test_style, "fast");
  Servers servers;
  ASSERT_GE(servers.number, 0);
  const std::string local = XDisplayName(servers.number);
  const int free = FreeDisplayNumber();
  ASSERT_GE(free, 0);
  // What a crash does without the kit: the default action, or in the sanitizer build the
  // sanitizer's report (its handler was there first).
  struct sigaction before {};
  sigaction(SIGSEGV, nullptr, &before);
  const bool plainCrash = !(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_DFL;
  const std::function<bool(int)> crashed =
      plainCrash ? std::function<bool(int)>(::testing::KilledBySignal(SIGSEGV))
                 : [](int status) { return !WIFEXITED(status) || WEXITSTATUS(status) != 0; };
  const std::string crashReport = plainCrash ? "^$" : "SEGV";
  struct Case {
    const char* name;
    std::function<void()> run;
    std::function<bool(int)> ended;
    std::string stderrMatches;
  };
  const Case cases[] = {
      {"a crash after the connection ended",
       [&] {
         // A server of its own, reached through a relay: the display's port still takes
         // connections after its server is gone, as a server on its way out does.
         Servers own;
         UseXDisplay(own.ThroughRelay({}));
         OpenGraphWindow(3, 6, "CRASH");
         ShowPage(1);
         kill(own.x, SIGKILL);
         usleep(500000);  // the connection ends meanwhile
         raise(SIGSEGV);
       },
       ::testing::ExitedWithCode(1), "^This program lost its display \"127[^\"]+\" and ends\\.\n$"},
      {"a crash with the display there",
       [&] {
         UseXDisplay(local);
         OpenGraphWindow(3, 6, "CRASH");
         ShowPage(1);
         raise(SIGSEGV);
       },
       crashed, crashReport},
      {"a crash after a display driver failed and another started",
       [&] {
         UseXDisplay(XDisplayName(free));
         setenv("SDL_VIDEODRIVER", "x11,offscreen", 1);
         OpenGraphWindow(3, 6, "CRASH");
         ShowPage(1);
         raise(SIGSEGV);
       },
       crashed, crashReport},
      {"a crash handler the program had before",
       [&] {
         signal(SIGSEGV, [](int) { _exit(42); });
         UseXDisplay(local);
         OpenGraphWindow(3, 6, "CRASH");
         ShowPage(1);
         raise(SIGSEGV);
       },
       ::testing::ExitedWithCode(42), "^$"},
      {"a broken pipe in a program that ignores SIGPIPE",
       [&] {
         signal(SIGPIPE, SIG_IGN);
         UseXDisplay(local);
         OpenGraphWindow(3, 6, "PIPE");
         ShowPage(1);
         int ends[2];
         if (pipe(ends) != 0) std::exit(3);
         close(ends[0]);
         const bool epipe = write(ends[1], "x", 1) < 0 && errno == EPIPE;
         std::exit(epipe ? 7 : 8);
       },
       ::testing::ExitedWithCode(7), "^$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          GuardAgainstAHang();
          c.run();
          std::exit(0);
        },
        c.ended, c.stderrMatches);
  }
}

// What the display libraries write while a driver starts reaches stderr whole and in order, also
// when that start aborts.
TEST(Display, LibraryOutputReachesStderrWhole) {
  GTEST_FLAG_SET(death_test_style, "fast");
  std::string lines;
  for (int i = 0; i < 400; ++i) lines += "library line " + std::to_string(1000 + i) + "\n";
  const auto writeLines = [&] {
    kit::SetAsideLibraryOutput();
    std::fputs(lines.c_str(), stderr);
    std::fflush(stderr);
  };
  EXPECT_EXIT(
      {
        writeLines();
        kit::PassOnLibraryOutput(nullptr);
        std::fputs("after\n", stderr);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^" + lines + "after\n$");
  EXPECT_EXIT(
      {
        kit::WatchDisplay("x11", XDisplayName(FreeDisplayNumber()), "");
        writeLines();
        std::abort();
      },
      ::testing::KilledBySignal(SIGABRT), "^" + lines + "$");
}

}  // namespace
