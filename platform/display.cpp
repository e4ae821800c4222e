// Opening the display: only the one the environment names (or a driver chosen on purpose), never
// SDL's invisible fallback, and when it cannot be opened, one line that names what was tried and
// what the display libraries said.
#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fp_env.h"
#include "platform/kit_state.h"

namespace kit {
namespace {

std::string EnvValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string Lowercase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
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

// Why a driver could not open its display, for the one line: the display libraries' words, else
// what the connection showed.
std::string WhyNotOpened(const std::string& driver, const std::string& name,
                         const std::string& libraryText, ConnectionSeen seen) {
  const std::string words = LibraryWords(libraryText);
  const std::string sdlError = SDL_GetError();
  if (driver == "x11") {
    if (name.empty()) return "X11: DISPLAY is not set";
    if (Mentions(words, "uthoriz") || Mentions(words, "MIT-MAGIC") ||
        Mentions(words, "protocol specified")) {
      return "X11: the server refused authorisation: " + words;
    }
    if (!words.empty()) return "X11: " + words;
    if (seen == ConnectionSeen::Refused) return "X11: no X server is running there";
    // Closed before the handshake was done (a server on its way out still takes connections).
    if (seen == ConnectionSeen::Ended) return "X11: the display closed the connection";
    return "X11: " + sdlError;
  }
  if (driver == "wayland") {
    if (!words.empty()) return "Wayland: " + words;
    if (seen == ConnectionSeen::Refused) return "Wayland: no compositor is running there";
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
  // SDL takes driver names in any case.
  const std::vector<std::string> drivers = DriversToTry(Lowercase(EnvValue("SDL_VIDEODRIVER")));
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
    // The offscreen and dummy drivers, and others chosen on purpose, have no display to watch.
    const bool display = driver == "x11" || driver == "wayland";
    if (display) WatchDisplay(driver, name, failures);
    SetAsideLibraryOutput();
    const bool ok = StartDriver(driver);
    std::string libraryText;
    PassOnLibraryOutput(&libraryText);
    if (ok) {
      if (display) KeepWatchingDisplay();
      failures.clear();
      break;
    }
    const ConnectionSeen seen = display ? StopWatchingDisplay() : ConnectionSeen::Never;
    // A compositor that went away after taking the connection: lost, not refused.
    if (driver == "wayland" && seen == ConnectionSeen::Ended) EndWithLostLine();
    const std::string why = WhyNotOpened(driver, name, libraryText, seen);
    if (!display)
      EndWithLine("This program cannot start its video driver \"" + driver + "\": " + why);
    failures += (failures.empty() ? "This program cannot open the display \"" : " nor \"") + name +
                "\" (" + why + ")";
  }
  if (!failures.empty()) EndWithLine(failures + ".");
  // On X the window surface without a renderer behind it is the fastest way to show a page. A
  // Wayland window has no surface of its own: the kit hands the compositor its pages itself
  // (wayland_page.cpp), and where it cannot, SDL must be left to give the window a surface through
  // a renderer.
  const std::string driver = SDL_GetCurrentVideoDriver();
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, driver == "wayland" ? "1" : "0");
  std::atexit([] {
    StopWatchingBeforeQuit();
    FloatTrapsMasked quitMasked;
    SDL_Quit();
  });
  started = true;
}

}  // namespace kit
