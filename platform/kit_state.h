// Internal to the window kit: the one global kit state shared by window.cpp, input.cpp, text.cpp,
// gl_context.cpp and test_hooks.cpp, and the pure mappings that the input code is built on.
// Programs never include this header; they call graph.h.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/frame_schedule.h"
#include "platform/graph.h"
#include "platform/raster.h"
#include "platform/test_hooks.h"

namespace kit {

constexpr int kPageCount = 4;
constexpr int kKeyRingCapacity =
    1024;  // codes beyond it are dropped, as a full keyboard buffer would
// How long a wait for a key blocks at a time before it presents the shown page if due.
constexpr uint64_t kKeyWaitSliceMs = 16;

// The key codes typed but not yet read, oldest first.
struct KeyRing {
  std::array<uint8_t, kKeyRingCapacity> codes{};
  int head = 0;
  int count = 0;

  void Push(int code);
  // All the codes of one key or none: a full ring never keeps an extended key's 0 without its
  // scan code, which would pair the 0 with whatever key came next.
  void PushAll(const uint8_t* codes, int n);
  int Pop();  // -1 when empty
  void Clear() { head = count = 0; }
};

struct KitState {
  // Window system.
  SDL_Window* window = nullptr;
  SDL_GLContext glContext = nullptr;
  bool glWindow = false;  // the window was made for OpenGL: pages are not presented through it
  // The shown page as it was when the OpenGL context was selected: kit drawing onto the shown page
  // since then is laid over the next OpenGL frame, and the page goes back to this afterwards.
  std::vector<Color> glUnderlay;
  bool open = false;       // between OpenGraphWindow and CloseGraphWindow
  int windowsCreated = 0;  // over the process's life

  // Colour mode and size.
  bool paletteMode = true;
  std::string caption;
  int width = 0;
  int height = 0;

  // Pages.
  std::array<Page, kPageCount> pages;
  int drawPage = 0;
  int shownPage = 0;
  bool shownDirty = false;  // the shown page changed since it was last presented

  // Drawing state.
  Color drawColor = 0;
  Color backColor = 0;
  Color fillColor = 0;
  int thickness = 1;
  int penX = 0;
  int penY = 0;
  int fontSlot = 0;
  int fontSize = 16;
  int alignH = 0;
  int alignV = 0;

  // Input.
  KeyRing keys;
  int mouseX = 0;
  int mouseY = 0;
  int mouseButtons = 0;
  uint32_t sdlButtons = 0;  // SDL button mask as of the last mouse event
  uint16_t modifiers = 0;   // SDL modifier state as of the last key event
  std::array<bool, 256> held{};
  // The last key pressed, while the text its layout sends with it may still come: how it acts is
  // decided from that text.
  bool keyAwaitingText = false;
  SDL_Keysym keyPressed{};
  // The virtual-key code each key place holds down, so its release lets go of that same code.
  std::array<uint8_t, SDL_NUM_SCANCODES> heldByPlace{};

  // Timing of presentation and event pumping.
  uint64_t lastPumpMs = 0;
  // Frame pacing of page flips and OpenGL presents (restarted by OpenGraphWindow).
  FrameSchedule frames;

  // Test mode.
  bool testMode = false;
  bool captureGL = false;
  testhooks::PauseHook pauseHook = nullptr;
  testhooks::RgbImage lastGLFrame;
};

extern KitState state;

// --- Pure key mappings ---
// The codes a key press adds to the key ring (0, 1 or 2 codes; extended keys give 0 then the PC
// scan code). Characters that come as text input (letters, digits, punctuation, Space) give none
// here.
int KeyDownCodes(SDL_Keycode sym, uint16_t modifiers, uint8_t out[2]);
// The Windows virtual-key code of a key (as ActingKey gives it), 0 when it has none the programs
// poll: letters by the key's label on the user's layout, the keypad's navigation keys (NumLock
// off) as the arrows, Insert and Delete, every other key by its place.
int VirtualKeyOf(const SDL_Keysym& key);
// The key as it acts: a key labelled with a letter of a non-Latin script (Cyrillic, Greek, ...)
// acts as the key at its place on a US keyboard (its sym replaced by that key's); every other key
// is left as it is.
SDL_Keysym ActingKey(const SDL_Keysym& key);
// How a key that sent text acts, decided from that text (nullptr or "" when none came): by its
// place on a US keyboard (the US character is typed, the text dropped) or by its label (the text is
// typed), and the virtual-key code it holds down. A key acting by its label whose text the
// programs cannot type (beyond Latin-1) neither types nor holds anything.
struct TypedKeyAction {
  bool byPlace = false;
  int usCharacter = 0;  // typed when byPlace (0: the place has none)
  int heldKey = 0;      // 0: none
};
TypedKeyAction ActOnTypedText(const SDL_Keysym& key, const char* text);
// The character the key at this place types on a US keyboard with these modifiers (Shift, Caps
// Lock), 0 for a place without one.
int UsTypedCharacter(const SDL_Keysym& key);
// Mouse button set: 1 left, 2 right, 4 middle from an SDL button mask, plus 8 Shift and 16 Ctrl.
int MouseButtonSet(uint32_t sdlButtonMask, uint16_t modifiers);
// Appends the Latin-1 codes of UTF-8 text (characters above 255 are dropped).
void AppendLatin1(const char* utf8, KeyRing& ring);

// --- Event handling ---
void HandleEvent(const SDL_Event& e);
void PumpAllEvents();  // processes every pending event now
void PumpIfDue();      // processes events at most once a millisecond; also presents when due

// --- Presentation ---
uint64_t NowMs();
// Presents the shown page (software window) if it changed and a present is due on the frame
// schedule (frame_schedule.h). Does nothing in test mode or for an OpenGL window.
void PresentIfDue();
void PresentNow();  // presents the shown page unconditionally (software window, not in test mode)
uint64_t NowUs();
// Whether page flips and OpenGL presents are paced: never in test mode, nor with FRAME_PACING=off
// in the environment (for measurements).
bool PacingOn();
// Waits, with events flowing, until the frame schedule lets the next page flip or OpenGL present
// happen (frame_schedule.h); returns at once when pacing is off.
void PaceFrame();
// Makes sure SDL's video subsystem is up (once per process; SDL_Quit runs at exit). Without a
// display to talk to, says so in one line and ends the process.
void EnsureVideo();
// Says why in one line on stderr and ends the process with exit code 1, skipping the exit
// handlers (they would talk to a display that is gone or never came). When the display's
// connection has ended, the line says that instead: it is the reason.
[[noreturn]] void EndWithLine(const std::string& line);

// --- What the display libraries write while a driver starts (library_output.cpp) ---
// Sets stderr aside, so that their words can become the reason in the program's line.
void SetAsideLibraryOutput();
// Passes what was set aside on to stderr, whole and in order, and gives stderr back; appends it to
// text when given. Async-signal-safe; does nothing when nothing is set aside.
void PassOnLibraryOutput(std::string* text);
// Where the program's own lines go: stderr, or the real stderr while it is set aside.
int ReportFd();
void WriteReport(const std::string& text);

// --- The display's connection (display_watch.cpp) ---
// Watches the display this driver ("x11", "wayland") is about to open, from its first connection
// on: a connection that ends ends the program with "This program lost its display "name" and
// ends."; a wait on it with nothing arriving for the silence limit, while the program starts, ends
// it with the cannot-open line (earlierFailures: that line's part naming the displays tried
// before). Crashes, aborts and broken pipes on an ended connection give the lost line too.
void WatchDisplay(const std::string& driver, const std::string& name,
                  const std::string& earlierFailures);
// What became of the connection to a display whose driver did not start; the watch is dropped.
enum class ConnectionSeen { Never, Refused, Made, Ended };
ConnectionSeen StopWatchingDisplay();
// The driver started: its connection is watched for as long as the program runs.
void KeepWatchingDisplay();
// Before SDL closes the display at exit.
void StopWatchingBeforeQuit();
// A window is being made: waits on the display count as awaiting its answer until its first frame
// is shown.
void AwaitFirstFrame();
void FirstFrameShown();
[[noreturn]] void EndWithLostLine();
// Takes note of the window's Wayland connection, if it has one, for CheckDisplayConnection.
void NoteWindowConnection(SDL_Window* window);
// Ends the program with the lost line if the compositor reported an error on the window's
// connection.
void CheckDisplayConnection();
// Says in one line that the display offers no OpenGL (with SDL's reason) and ends the process.
[[noreturn]] void ExitNoOpenGL();
// Creates (or recreates) the window for the current size and caption; opengl selects an OpenGL
// window.
void CreateWindow(bool opengl);
// The window is made when it is first needed (to show something, or for events), not by
// OpenGraphWindow itself, so a program that selects OpenGL next gets one OpenGL window and never
// a plain one before it.
void EnsureWindow();
void DestroyWindow();
// Releases the OpenGL context, if any (the window stays).
void DestroyGLContext();

// Marks the shown page as changed when drawing goes to it.
inline void TouchDrawPage() { state.shownDirty |= (state.drawPage == state.shownPage); }
inline Page& DrawPage() { return state.pages[state.drawPage]; }

// --- Text ---
// Draws text with its top-left corner at (x, y) in colour c into the drawing page; returns its
// width.
int DrawTextTopLeft(int64_t x, int64_t y, const std::string& text, Color c);
// Width of text in the current font, in pixels.
int TextWidth(const std::string& text);

}  // namespace kit
