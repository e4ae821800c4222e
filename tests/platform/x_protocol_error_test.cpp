// A request the X server refuses while a program runs (here its window destroyed by another
// client, as a session or a window manager may do) ends the program like a lost display: one line
// and exit code 1. Xlib's own handler for such an error ends the process through the exit
// handlers, from inside Xlib's error callback: SDL_Quit then calls back into Xlib mid-request,
// which aborts in libX11 (exit code 134) or leaves a corrupted heap behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/gl_api.h"
#include "platform/graph.h"

// After gtest: Xlib's macros (None, Bool, Status) would rewrite names in gtest's headers.
#include <X11/Xlib.h>

namespace {

// Starts a private X server and returns its display number, or -1.
int StartXServer(pid_t& server) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  server = fork();
  if (server == 0) {
    close(fds[0]);
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, STDERR_FILENO);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  // The number and its line end come in separate writes: read up to the line end.
  std::string text;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') text += c;
  close(fds[0]);
  return c == '\n' && !text.empty() ? std::atoi(text.c_str()) : -1;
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

// Runs frames of either program kind in a real window and has the window destroyed after a few;
// the frame count only keeps a kit that carries on from running the test for ever.
void RunWhileTheWindowIsDestroyed(int n, bool opengl) {
  std::string display = ":";
  display += std::to_string(n);
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("WAYLAND_DISPLAY");
  setenv("DISPLAY", display.c_str(), 1);
  std::string error;
  if (opengl && !LoadGLLibraries("libGL.so.1", "libGLU.so.1", error)) std::exit(4);
  OpenGraphWindow(3, 6, "DESTROYED");
  if (opengl) SelectGLTarget(1);
  for (int frame = 0; frame < 1200; ++frame) {
    if (frame == 10) DestroyTheWindows(display);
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

TEST(XProtocolError, WindowDestroyedByAnotherClientEndsWithALine) {
  // The child is forked, not started afresh: it must not start a server of its own.
  GTEST_FLAG_SET(death_test_style, "fast");
  for (bool opengl : {false, true}) {
    SCOPED_TRACE(opengl ? "OpenGL" : "pages");
    pid_t server = 0;
    const int n = StartXServer(server);
    ASSERT_GE(n, 0);
    EXPECT_EXIT(RunWhileTheWindowIsDestroyed(n, opengl), ::testing::ExitedWithCode(1),
                "^This program[^\n]*\n$");
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
  }
}

}  // namespace
