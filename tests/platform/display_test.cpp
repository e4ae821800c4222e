// The display rules: a program runs only on the display its environment names (or on a driver
// chosen on purpose), and a display that cannot be opened, does not answer, or goes away while
// the program runs ends it with one line and exit code 1. Each case runs in a child process.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gl_api.h"
#include "platform/graph.h"

namespace {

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

// A display whose far end takes the connection and never answers (a forwarding gone silent): the
// listening socket here accepts it in the kernel and says nothing.
TEST(Display, SilentDisplayEndsWithALine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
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
  const std::string display = "127.0.0.1:" + std::to_string(n);
  EXPECT_EXIT(
      {
        UseXDisplay(display);
        OpenGraphWindow(3, 6, "SILENT");
        ShowPage(1);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1),
      "^This program cannot open the display \"127\\.0\\.0\\.1:[0-9]+\": it did not answer");
  close(listener);
}

// Starts a private X server and returns its display number, or -1. With an authority file, the
// server lets in only clients that show its cookie.
int StartXServer(pid_t& server, const std::string& authority = "") {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  server = fork();
  if (server == 0) {
    close(fds[0]);
    // The server's own complaints (display numbers already taken on a desktop) stay out of the
    // stderr the test reads the program's line from.
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, STDERR_FILENO);
    const std::string fd = std::to_string(fds[1]);
    if (authority.empty()) {
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
    } else {
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp", "-auth", authority.c_str(), static_cast<char*>(nullptr));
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

// Runs frames of either program kind in a real window, ends the X server after a few, and keeps
// going: the kit must end the program at the next frame. The frame count only keeps a broken kit
// from running the test for ever.
void RunWhileTheDisplayGoes(bool opengl) {
  pid_t server = 0;
  const int n = StartXServer(server);
  if (n < 0) std::exit(3);
  UseXDisplay(XDisplayName(n));
  std::string error;
  if (opengl && !LoadGLLibraries("libGL.so.1", "libGLU.so.1", error)) std::exit(4);
  OpenGraphWindow(3, 6, "LOST");
  if (opengl) SelectGLTarget(1);
  for (int frame = 0; frame < 1200; ++frame) {
    if (frame == 10) kill(server, SIGKILL);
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

TEST(Display, LostWhileRunningEndsWithALine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (bool opengl : {false, true}) {
    SCOPED_TRACE(opengl ? "OpenGL" : "pages");
    EXPECT_EXIT(RunWhileTheDisplayGoes(opengl), ::testing::ExitedWithCode(1),
                "^This program lost its display \":[0-9]+\" and ends\\.\n$");
  }
}

// Why a display could not be opened, as the display libraries tell it, in the program's one line
// (their own lines kept out of it): every display tried is named.
TEST(Display, CannotOpenSaysWhyForEachDisplayTried) {
  // The children are forked, not started afresh: they must not make folders of their own above.
  GTEST_FLAG_SET(death_test_style, "fast");
  const int n = FreeDisplayNumber();
  ASSERT_GE(n, 0);
  const std::string x = XDisplayName(n);
  char runtimeDir[] = "/tmp/display_test_XXXXXX";
  ASSERT_NE(mkdtemp(runtimeDir), nullptr);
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
       "^This program cannot open the display \"wayland-test\" \\(Wayland: XDG_RUNTIME_DIR is "
       "invalid or not set in the environment\\)\\.\n$"},
      {"both displays unreachable", x.c_str(), "wayland-test", runtimeDir, nullptr,
       "^This program cannot open the display \"" + x +
           "\" \\(X11: no X server is running there\\) nor \"wayland-test\" \\(Wayland: no "
           "compositor is running there\\)\\.\n$"},
      // An empty SDL_VIDEODRIVER would let SDL fall back to its invisible drivers.
      {"SDL_VIDEODRIVER set but empty", x.c_str(), nullptr, nullptr, "",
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
  rmdir(runtimeDir);
}

// A server that wants a cookie the program does not have: libX11's lines become the reason.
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
        UseXDisplay(XDisplayName(n));
        setenv("XAUTHORITY", "/dev/null", 1);
        OpenGraphWindow(3, 6, "REFUSED");
        ShowPage(1);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1),
      "^This program cannot open the display \":[0-9]+\" \\(X11: the server refused "
      "authorisation: [^\n]*\\)\\.\n$");
  kill(server, SIGKILL);
  waitpid(server, nullptr, 0);
  unlink(authority);
}

// A crash inside a display library while the display's server is gone (Mesa meeting a dead
// connection) ends with the display's line; with the server still there, a crash stays a crash.
void CrashWithTheServer(pid_t server, int n, bool serverGone) {
  UseXDisplay(XDisplayName(n));
  OpenGraphWindow(3, 6, "CRASH");
  ShowPage(1);
  if (serverGone) {
    kill(server, SIGKILL);
    // Not this process's child to wait for: wait until its socket refuses connections.
    const std::string socketPath = "/tmp/.X11-unix/X" + std::to_string(n);
    for (int tries = 0; tries < 500; ++tries) {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      const bool answered = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      close(fd);
      if (!answered) break;
      usleep(10000);
    }
  }
  raise(SIGSEGV);
  std::exit(0);
}

TEST(Display, CrashWithTheServerGoneEndsWithTheLostLine) {
  // The child is forked, not started afresh: it must not run the server start above again.
  GTEST_FLAG_SET(death_test_style, "fast");
  for (bool gone : {true, false}) {
    SCOPED_TRACE(gone ? "server gone" : "server there");
    pid_t server = 0;
    const int n = StartXServer(server);
    ASSERT_GE(n, 0);
    if (gone) {
      EXPECT_EXIT(CrashWithTheServer(server, n, true), ::testing::ExitedWithCode(1),
                  "^This program lost its display \":[0-9]+\" and ends\\.\n$");
    } else {
      EXPECT_EXIT(CrashWithTheServer(server, n, false), ::testing::KilledBySignal(SIGSEGV), "");
    }
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
  }
}

}  // namespace
