// Opening the display: only the one the environment names (or a driver chosen on purpose), never
// SDL's invisible fallback, and when it cannot be opened, one line that names what was tried and
// what the display libraries said.
#include <SDL.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start <= list.size()) {
    const size_t comma = std::min(list.find(',', start), list.size());
    if (comma > start) items.push_back(list.substr(start, comma - start));
    start = comma + 1;
  }
  return items;
}

// The display a driver would open, as the user knows it.
std::string DisplayNameFor(const std::string& driver) {
  if (driver == "x11") return EnvValue("DISPLAY");
  if (driver == "wayland") {
    const std::string name = EnvValue("WAYLAND_DISPLAY");
    return name.empty() ? "wayland-0" : name;  // libwayland's own default
  }
  return driver;
}

// What the display libraries write to stderr while a driver starts (libX11's refusals, libwayland's
// complaints) is set aside: it becomes part of the program's one line if the driver fails, and is
// passed on unchanged if it starts.
struct SetAsideOutput {
  int saved = -1;    // the real stderr
  int capture = -1;  // where stderr goes meanwhile
};

SetAsideOutput SetAsideStderr() {
  std::fflush(stderr);
  SetAsideOutput aside;
  aside.capture = memfd_create("display-library-output", MFD_CLOEXEC);
  if (aside.capture < 0) return aside;
  aside.saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (aside.saved < 0 || dup2(aside.capture, STDERR_FILENO) < 0) {
    close(aside.capture);
    if (aside.saved >= 0) close(aside.saved);
    return {};
  }
  SetDisplayReportFd(aside.saved);
  return aside;
}

std::string TakeBackStderr(SetAsideOutput aside) {
  if (aside.capture < 0) return "";
  std::fflush(stderr);
  dup2(aside.saved, STDERR_FILENO);
  SetDisplayReportFd(STDERR_FILENO);
  close(aside.saved);
  std::string text;
  char buffer[512];
  lseek(aside.capture, 0, SEEK_SET);
  for (ssize_t n; (n = read(aside.capture, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > 4096) break;  // enough to say why
  }
  close(aside.capture);
  return text;
}

// The libraries' lines as one clause: each distinct line once, without the libraries' own
// "Xlib:" and "error:" tags or a closing full stop.
std::string LibraryWords(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    for (const char* tag : {"Xlib:", "error:"}) {
      if (line.rfind(tag, 0) == 0) line.erase(0, std::strlen(tag));
    }
    const size_t first = line.find_first_not_of(" \t\r");
    const size_t last = line.find_last_not_of(" \t\r.");
    if (first == std::string::npos || last == std::string::npos || last < first) continue;
    line = line.substr(first, last - first + 1);
    bool seen = false;
    for (const std::string& earlier : lines) seen |= earlier == line;
    if (!seen) lines.push_back(line);
  }
  std::string words;
  for (const std::string& line : lines) words += (words.empty() ? "" : "; ") + line;
  return words;
}

bool Mentions(const std::string& text, const char* word) {
  return text.find(word) != std::string::npos;
}

// Why a driver could not open its display, for the one line.
std::string WhyNotOpened(const std::string& driver, const std::string& name,
                         const std::string& libraryText, const std::string& sdlError) {
  const std::string words = LibraryWords(libraryText);
  if (driver == "x11") {
    if (name.empty()) return "X11: DISPLAY is not set";
    if (Mentions(words, "uthoriz") || Mentions(words, "MIT-MAGIC") ||
        Mentions(words, "protocol specified")) {
      return "X11: the server refused authorisation: " + words;
    }
    if (!words.empty()) return "X11: " + words;
    if (DisplayServerRefuses(driver, name)) return "X11: no X server is running there";
    return "X11: " + sdlError;
  }
  if (driver == "wayland") {
    if (!words.empty()) return "Wayland: " + words;
    if (DisplayServerRefuses(driver, name)) return "Wayland: no compositor is running there";
    return "Wayland: " + sdlError;
  }
  return words.empty() ? sdlError : words;
}

// Starts SDL's video on exactly this driver (an empty SDL_VIDEODRIVER in the environment would
// otherwise let SDL try every driver it has, the invisible ones included).
bool StartDriver(const std::string& driver) {
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// The same for a display, watched from before it is opened (display_loss.cpp), ending the process
// with a line if it has not answered within the limit.
bool StartDriverWithin(const std::string& driver, const std::string& name) {
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (!answered.wait_for(lock, kDisplayAnswerLimit, [&] { return done; })) {
      char limit[32];
      std::snprintf(limit, sizeof limit, "%.1f s", kDisplayAnswerLimit.count() / 1000.0);
      EndWithLine("This program cannot open the display \"" + name +
                  "\": it did not answer within " + limit + ".");
    }
  });
  // Inside the limit: watching a display by host name asks the name service, which may not answer
  // either.
  WatchDisplay(driver, name);
  const bool started = StartDriver(driver);
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  answered.notify_one();
  watchdog.join();
  return started;
}

// The drivers to try, in order: those SDL_VIDEODRIVER names, else those of the displays the
// environment names, X first as SDL itself prefers it (a Wayland desktop's XWayland included).
std::vector<std::string> DriversToTry(const std::string& chosen) {
  if (!chosen.empty()) return SplitList(chosen);
  std::vector<std::string> drivers;
  if (!EnvValue("DISPLAY").empty()) drivers.push_back("x11");
  if (!EnvValue("WAYLAND_DISPLAY").empty()) drivers.push_back("wayland");
  return drivers;
}

}  // namespace

void EnsureVideo() {
  static bool started = false;
  if (started) return;
  const std::vector<std::string> drivers = DriversToTry(EnvValue("SDL_VIDEODRIVER"));
  if (drivers.empty()) {
    EndWithLine(
        "This program needs a graphical display: neither DISPLAY nor WAYLAND_DISPLAY is set.");
  }
  FloatTrapsMasked masked;
  // The close box queues a key pair instead of ending the program, and Ctrl+C on the console must
  // still end the process the ordinary way.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  std::string failures;
  for (const std::string& driver : drivers) {
    const std::string name = DisplayNameFor(driver);
    // The offscreen and dummy drivers, and others chosen on purpose, have no display to watch or
    // to wait for (and a loaded test machine must not be taken for a silent display).
    const bool display = driver == "x11" || driver == "wayland";
    const SetAsideOutput aside = SetAsideStderr();
    const bool ok = display ? StartDriverWithin(driver, name) : StartDriver(driver);
    const std::string libraryText = TakeBackStderr(aside);
    if (ok) {
      if (!libraryText.empty()) std::fputs(libraryText.c_str(), stderr);
      failures.clear();
      break;
    }
    if (!display) {
      EndWithLine("This program cannot start its video driver \"" + driver +
                  "\": " + WhyNotOpened(driver, name, libraryText, SDL_GetError()));
    }
    failures += (failures.empty() ? "This program cannot open the display \"" : " nor \"") + name +
                "\" (" + WhyNotOpened(driver, name, libraryText, SDL_GetError()) + ")";
  }
  if (!failures.empty()) EndWithLine(failures + ".");
  // On X the window surface without a renderer behind it is the fastest way to show a page. A
  // Wayland window has no surface of its own: there SDL must be left to give it one through a
  // renderer.
  const std::string driver = SDL_GetCurrentVideoDriver();
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, driver == "wayland" ? "1" : "0");
  std::atexit([] {
    FloatTrapsMasked quitMasked;
    SDL_Quit();
  });
  started = true;
}

}  // namespace kit
