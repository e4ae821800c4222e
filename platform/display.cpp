// Opening the display, and ending the program when the display cannot be reached or goes away:
// a program never runs on unseen.
#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/fp_env.h"
#include "platform/kit_state.h"

namespace kit {
namespace {

// A display that answers nothing (a forwarding whose far end hangs, a host that drops packets)
// would hold the connection attempt for minutes.
constexpr auto kDisplayAnswerLimit = std::chrono::milliseconds(2500);

std::string EnvValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The display named in the one-line reports: the X display, else the Wayland one.
std::string displayName;

[[noreturn]] void EndWithLine(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  // No exit handlers: they would talk to the display that is gone (Xlib then aborts).
  _exit(1);
}

// Xlib calls this when the connection to the X server breaks; its own handler would exit through
// the exit handlers, which talk to the dead connection and abort or hang.
int OnXConnectionLost(void* /*display*/) {
  EndWithLine("This program lost its display \"" + displayName + "\" and ends.");
}

// SDL loads libX11 itself; the handler goes into that same library.
void WatchXConnection() {
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (x11 == nullptr) return;
  using IOErrorHandler = int (*)(void*);
  using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
  if (auto set = reinterpret_cast<SetIOErrorHandler>(dlsym(x11, "XSetIOErrorHandler"))) {
    set(OnXConnectionLost);
  }
  dlclose(x11);  // drops only our reference: SDL keeps the library loaded
}

// Starts SDL's video on the given drivers (SDL_VIDEODRIVER's when none are given).
bool StartVideo(const std::string& drivers) {
  if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  return SDL_Init(SDL_INIT_VIDEO) == 0;
}

// The same, ending the process with a line if the display has not answered within the limit.
bool StartVideoWithin(const std::string& drivers) {
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (!answered.wait_for(lock, kDisplayAnswerLimit, [&] { return done; })) {
      char limit[32];
      std::snprintf(limit, sizeof limit, "%.1f s", kDisplayAnswerLimit.count() / 1000.0);
      EndWithLine("This program cannot open the display \"" + displayName +
                  "\": it did not answer within " + limit + ".");
    }
  });
  const bool started = StartVideo(drivers);
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  answered.notify_one();
  watchdog.join();
  return started;
}

}  // namespace

void EnsureVideo() {
  static bool started = false;
  if (started) return;
  // SDL would fall back to its invisible offscreen driver when the display cannot be opened, and
  // the program would run unseen for ever: it runs only on the display the environment names, or
  // on a driver chosen on purpose through SDL_VIDEODRIVER (the tests choose offscreen).
  const std::string x = EnvValue("DISPLAY");
  const std::string wayland = EnvValue("WAYLAND_DISPLAY");
  std::string drivers;
  const std::string chosen = EnvValue("SDL_VIDEODRIVER");
  if (chosen.empty()) {
    if (x.empty() && wayland.empty()) {
      EndWithLine(
          "This program needs a graphical display: neither DISPLAY nor WAYLAND_DISPLAY is set.");
    }
    // X first, as SDL itself prefers it.
    drivers = !x.empty() && !wayland.empty() ? "x11,wayland" : !x.empty() ? "x11" : "wayland";
  }
  displayName = !x.empty() ? x : wayland;
  FloatTrapsMasked masked;
  // The window surface path without a renderer behind it is the fastest way to show a page.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The close box queues a key pair instead of ending the program, and Ctrl+C on the console must
  // still end the process the ordinary way.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The offscreen and dummy drivers have no display to wait for (and a loaded test machine must
  // not be taken for a silent display).
  const bool displayless = chosen == "offscreen" || chosen == "dummy";
  if (!(displayless ? StartVideo(drivers) : StartVideoWithin(drivers))) {
    if (drivers.empty()) {
      EndWithLine(std::string("This program cannot start its video driver: ") + SDL_GetError());
    }
    EndWithLine("This program cannot open the display \"" + displayName + "\" (" + SDL_GetError() +
                ").");
  }
  const std::string driver = SDL_GetCurrentVideoDriver();
  if (driver == "wayland") displayName = wayland;
  if (driver == "x11") WatchXConnection();
  std::atexit([] {
    FloatTrapsMasked quitMasked;
    SDL_Quit();
  });
  started = true;
}

}  // namespace kit
