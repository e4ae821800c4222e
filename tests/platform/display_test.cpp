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
      ::testing::ExitedWithCode(1), "^This program cannot open the display \"" + display + "\"");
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

// Starts a private X server and returns its display number, or -1.
int StartXServer(pid_t& server) {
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
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
           "tcp", static_cast<char*>(nullptr));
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

}  // namespace
