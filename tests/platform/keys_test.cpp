// Key codes, the close box, mouse button sets and held keys: the pure mappings by table, and the
// same behaviour through real window-system events.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/graph.h"
#include "platform/kit_state.h"
#include "platform/test_hooks.h"

namespace {

struct KeyCase {
  const char* name;
  SDL_Keycode sym;
  uint16_t mod;
  std::vector<int> codes;
};

TEST(KeyMapping, KeyDownCodes) {
  const KeyCase cases[] = {
      {"Up", SDLK_UP, 0, {0, 72}},
      {"Down", SDLK_DOWN, 0, {0, 80}},
      {"Left", SDLK_LEFT, 0, {0, 75}},
      {"Right", SDLK_RIGHT, 0, {0, 77}},
      {"Home", SDLK_HOME, 0, {0, 71}},
      {"End", SDLK_END, 0, {0, 79}},
      {"PgUp", SDLK_PAGEUP, 0, {0, 73}},
      {"PgDn", SDLK_PAGEDOWN, 0, {0, 81}},
      {"Insert", SDLK_INSERT, 0, {0, 82}},
      {"Delete", SDLK_DELETE, 0, {0, 83}},
      {"F1", SDLK_F1, 0, {0, 59}},
      {"F7", SDLK_F7, 0, {0, 65}},
      {"F10", SDLK_F10, 0, {0, 68}},
      {"Shift+F1", SDLK_F1, KMOD_LSHIFT, {0, 84}},
      {"Shift+F10", SDLK_F10, KMOD_RSHIFT, {0, 93}},
      {"Ctrl+F4", SDLK_F4, KMOD_LCTRL, {0, 97}},
      {"Alt+F4", SDLK_F4, KMOD_LALT, {0, 107}},
      {"Alt wins over Ctrl and Shift", SDLK_F4, KMOD_LALT | KMOD_LCTRL | KMOD_LSHIFT, {0, 107}},
      {"Ctrl wins over Shift", SDLK_F1, KMOD_RCTRL | KMOD_LSHIFT, {0, 94}},
      {"Enter", SDLK_RETURN, 0, {13}},
      {"keypad Enter", SDLK_KP_ENTER, 0, {13}},
      {"Esc", SDLK_ESCAPE, 0, {27}},
      {"Backspace", SDLK_BACKSPACE, 0, {8}},
      {"Tab", SDLK_TAB, 0, {9}},
      {"Ctrl+A", SDLK_a, KMOD_LCTRL, {1}},
      {"Ctrl+Z", SDLK_z, KMOD_RCTRL, {26}},
      {"letter comes as text", SDLK_a, 0, {}},
      {"Space comes as text", SDLK_SPACE, 0, {}},
      {"keypad Up, NumLock off", SDLK_KP_8, 0, {0, 72}},
      {"keypad End, NumLock off", SDLK_KP_1, 0, {0, 79}},
      {"keypad PgDn, NumLock off", SDLK_KP_3, 0, {0, 81}},
      {"keypad Ins, NumLock off", SDLK_KP_0, 0, {0, 82}},
      {"keypad Del, NumLock off", SDLK_KP_PERIOD, 0, {0, 83}},
      {"keypad digit comes as text with NumLock on", SDLK_KP_8, KMOD_NUM, {}},
      {"keypad 5 is no navigation key", SDLK_KP_5, 0, {}},
      {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, {}},
      {"F11 has no code", SDLK_F11, 0, {}},
  };
  for (const KeyCase& c : cases) {
    uint8_t out[2];
    const int n = kit::KeyDownCodes(c.sym, c.mod, out);
    EXPECT_EQ(std::vector<int>(out, out + n), c.codes) << c.name;
  }
}

TEST(KeyMapping, VirtualKeys) {
  struct Case {
    const char* name;
    SDL_Scancode sc;
    SDL_Keycode sym;
    uint16_t mod;
    int vk;
  };
  const Case cases[] = {
      {"A", SDL_SCANCODE_A, SDLK_a, 0, 65},
      {"Z", SDL_SCANCODE_Z, SDLK_z, 0, 90},
      // A German layout: the key at the US Y place is labelled Z, and the other way round.
      {"Z labelled at the US Y place", SDL_SCANCODE_Y, SDLK_z, 0, 90},
      {"Y labelled at the US Z place", SDL_SCANCODE_Z, SDLK_y, 0, 89},
      {"A labelled at the US Q place", SDL_SCANCODE_Q, SDLK_a, 0, 65},
      {"a letter key labelled with no letter (French comma at M)", SDL_SCANCODE_M, SDLK_COMMA, 0,
       0},
      {"0", SDL_SCANCODE_0, SDLK_0, 0, 48},
      {"1", SDL_SCANCODE_1, SDLK_1, 0, 49},
      {"9", SDL_SCANCODE_9, SDLK_9, 0, 57},
      {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, 0, 32},
      {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, 13},
      {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, 27},
      {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, 8},
      {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 0, 9},
      {"left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0, 16},
      {"right Shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 0, 16},
      {"left Ctrl", SDL_SCANCODE_LCTRL, SDLK_LCTRL, 0, 17},
      {"right Ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0, 17},
      {"Alt", SDL_SCANCODE_LALT, SDLK_LALT, 0, 18},
      {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, 0, 37},
      {"Up", SDL_SCANCODE_UP, SDLK_UP, 0, 38},
      {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, 39},
      {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, 0, 40},
      {"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, 0, 45},
      {"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, 0, 46},
      {"keypad Up, NumLock off", SDL_SCANCODE_KP_8, SDLK_KP_8, 0, 38},
      {"keypad Left, NumLock off", SDL_SCANCODE_KP_4, SDLK_KP_4, 0, 37},
      {"keypad Del, NumLock off", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0, 46},
      {"keypad 8, NumLock on", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, 0},
      {"F1", SDL_SCANCODE_F1, SDLK_F1, 0, 112},
      {"F12", SDL_SCANCODE_F12, SDLK_F12, 0, 123},
      {"CapsLock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kit::VirtualKeyOf(SDL_Keysym{c.sc, c.sym, c.mod, 0}), c.vk) << c.name;
  }
}

// Keys labelled with letters of another script act by their place on a US keyboard; Latin labels,
// symbols, punctuation and keys without a character keep acting as they are.
TEST(KeyMapping, NonLatinLabelsActByTheirUsPlace) {
  struct Case {
    const char* name;
    SDL_Scancode place;
    SDL_Keycode label;
    SDL_Keycode acts;
    int vk;
  };
  const Case cases[] = {
      {"Russian ef at A", SDL_SCANCODE_A, 0x444, SDLK_a, 65},
      {"Russian ya at Z", SDL_SCANCODE_Z, 0x44F, SDLK_z, 90},
      {"Greek zeta at Z", SDL_SCANCODE_Z, 0x3B6, SDLK_z, 90},
      {"Hebrew shin at A", SDL_SCANCODE_A, 0x5E9, SDLK_a, 65},
      {"Georgian a at A", SDL_SCANCODE_A, 0x10D0, SDLK_a, 65},
      {"Thai fo fan at A", SDL_SCANCODE_A, 0xE1F, SDLK_a, 65},
      {"Hangul mieum at A", SDL_SCANCODE_A, 0x3141, SDLK_a, 65},
      {"Russian zhe at the semicolon", SDL_SCANCODE_SEMICOLON, 0x436, SDLK_SEMICOLON, 0},
      {"a Russian digit is a digit", SDL_SCANCODE_1, SDLK_1, SDLK_1, 49},
      {"German Z at the US Y place", SDL_SCANCODE_Y, SDLK_z, SDLK_z, 90},
      {"French A at the US Q place", SDL_SCANCODE_Q, SDLK_a, SDLK_a, 65},
      {"French e-acute at 2 keeps its label", SDL_SCANCODE_2, 0xE9, 0xE9, 50},
      {"German o-umlaut keeps its label", SDL_SCANCODE_SEMICOLON, 0xF6, 0xF6, 0},
      {"German minus at the US slash keeps its label", SDL_SCANCODE_SLASH, SDLK_MINUS, SDLK_MINUS,
       0},
      {"Vietnamese u-horn is Latin", SDL_SCANCODE_LEFTBRACKET, 0x1B0, 0x1B0, 0},
      {"Latin Extended Additional is Latin", SDL_SCANCODE_A, 0x1EA1, 0x1EA1, 0},
      {"a euro-sign label keeps its label", SDL_SCANCODE_E, 0x20AC, 0x20AC, 0},
      {"an arrow label keeps its label", SDL_SCANCODE_Y, 0x2190, 0x2190, 0},
      {"a Cyrillic label where US has no key", SDL_SCANCODE_NONUSBACKSLASH, 0x451, 0x451, 0},
      {"Up", SDL_SCANCODE_UP, SDLK_UP, SDLK_UP, 38},
      {"F1", SDL_SCANCODE_F1, SDLK_F1, SDLK_F1, 112},
  };
  for (const Case& c : cases) {
    const SDL_Keysym acting = kit::ActingKey(SDL_Keysym{c.place, c.label, 0, 0});
    EXPECT_EQ(acting.sym, c.acts) << c.name;
    EXPECT_EQ(acting.scancode, c.place) << c.name;
    EXPECT_EQ(kit::VirtualKeyOf(acting), c.vk) << c.name;
  }
}

// After a layout switch SDL keeps reporting the key codes of the layout the program started on,
// while the text already comes from the new one: the text decides, so that a key acts as it would
// in a program started on the layout in use.
TEST(KeyMapping, TheTextALayoutSendsDecidesHowAKeyActs) {
  struct Case {
    const char* name;
    SDL_Scancode place;
    SDL_Keycode sym;
    uint16_t mod;
    const char* text;
    bool byPlace;
    int typed;  // the US character typed when by place
    int held;
  };
  const Case cases[] = {
      {"US start, now Russian: ef at A", SDL_SCANCODE_A, SDLK_a, 0, "\xD1\x84", true, 'a', 65},
      {"US start, now Russian: Shift", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, "\xD0\xA4", true, 'A',
       65},
      {"US start, now Russian: be at the comma", SDL_SCANCODE_COMMA, SDLK_COMMA, 0, "\xD0\xB1",
       true, ',', 0},
      {"US start, now German: Z at the US Y place", SDL_SCANCODE_Y, SDLK_y, 0, "z", false, 0, 90},
      {"US start, now German: Y at the US Z place, Shift", SDL_SCANCODE_Z, SDLK_z, KMOD_LSHIFT, "Y",
       false, 0, 89},
      {"Russian start, now US", SDL_SCANCODE_A, 0x444, 0, "a", false, 0, 65},
      {"Russian start, now German: Z at the US Y place", SDL_SCANCODE_Y, 0x43D, 0, "z", false, 0,
       90},
      {"Russian start, now German: u-umlaut", SDL_SCANCODE_LEFTBRACKET, 0x445, 0, "\xC3\xBC", false,
       0, 0},
      {"Greek AltGr+rho sends a registered sign", SDL_SCANCODE_R, 0x3C1, KMOD_RALT, "\xC2\xAE",
       true, 'r', 82},
      {"Russian, no text (Alt held)", SDL_SCANCODE_A, 0x444, KMOD_LALT, nullptr, true, 'a', 65},
      {"US, no text (Alt held)", SDL_SCANCODE_A, SDLK_a, KMOD_LALT, nullptr, false, 0, 65},
      {"French e-acute at 2", SDL_SCANCODE_2, 0xE9, 0, "\xC3\xA9", false, 0, 50},
      {"AltGr keeps the key's own letter held", SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, "@", false, 0,
       81},
  };
  for (const Case& c : cases) {
    const kit::TypedKeyAction action =
        kit::ActOnTypedText(SDL_Keysym{c.place, c.sym, c.mod, 0}, c.text);
    EXPECT_EQ(action.byPlace, c.byPlace) << c.name;
    if (c.byPlace) {
      EXPECT_EQ(action.usCharacter, c.typed) << c.name;
    }
    EXPECT_EQ(action.heldKey, c.held) << c.name;
  }
}

TEST(KeyMapping, MouseButtonSets) {
  struct Case {
    uint32_t mask;
    uint16_t mod;
    int set;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{SDL_BUTTON_LMASK, 0, 1}, Case{SDL_BUTTON_RMASK, 0, 2},
                        Case{SDL_BUTTON_MMASK, 0, 4}, Case{SDL_BUTTON_LMASK, KMOD_LSHIFT, 9},
                        Case{SDL_BUTTON_RMASK, KMOD_RCTRL, 18}, Case{0, KMOD_SHIFT | KMOD_CTRL, 24},
                        Case{SDL_BUTTON_LMASK | SDL_BUTTON_RMASK | SDL_BUTTON_MMASK, 0, 7},
                        Case{SDL_BUTTON_X1MASK, KMOD_LALT, 0}}) {
    EXPECT_EQ(kit::MouseButtonSet(c.mask, c.mod), c.set) << c.mask << " " << c.mod;
  }
}

class EventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testhooks::EnterTestMode();
    OpenGraphWindow(3, 6, "KEYS");
    testhooks::PumpEvents();  // whatever the new window itself reported
    testhooks::ClearInput();
    id = SDL_GetWindowID(kit::state.window);
  }
  void Key(uint32_t type, SDL_Keycode sym, SDL_Scancode sc, uint16_t mod) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = id;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym = {sc, sym, mod, 0};
    SDL_PushEvent(&e);
  }
  void Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = id;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    SDL_PushEvent(&e);
  }
  void Button(uint32_t type, uint8_t button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = id;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  std::vector<int> DrainKeys() {
    std::vector<int> codes;
    while (KeyWaiting()) codes.push_back(NextKey());
    return codes;
  }
  uint32_t id = 0;
};

TEST_F(EventTest, KeyCodesThroughEvents) {
  Key(SDL_KEYDOWN, SDLK_UP, SDL_SCANCODE_UP, 0);
  Text("H");
  Key(SDL_KEYDOWN, SDLK_F7, SDL_SCANCODE_F7, 0);
  Key(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4, KMOD_LCTRL);
  Key(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT);
  Key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, 0);
  Text("a \xC3\xA9\xE2\x82\xAC!");  // "a é€!": é is Latin-1 233, the euro sign has no code
  testhooks::PumpEvents();
  EXPECT_EQ(DrainKeys(), (std::vector<int>{0, 72, 72, 0, 65, 0, 97, 0, 107, 13, 97, 32, 233, 33}));
}

TEST_F(EventTest, CloseBoxQueuesAltF4AndKeepsTheWindow) {
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.windowID = id;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&close);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  testhooks::PumpEvents();
  EXPECT_EQ(DrainKeys(), (std::vector<int>{0, 107, 0, 107}));
  ASSERT_NE(kit::state.window, nullptr);
  EXPECT_EQ(SDL_GetWindowFromID(id), kit::state.window);
  EXPECT_EQ(WindowMaxX(), 799);
}

TEST_F(EventTest, MouseStateWithModifiersAtEachEvent) {
  Key(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
  testhooks::PumpEvents();
  EXPECT_EQ(MouseX(), 10);
  EXPECT_EQ(MouseY(), 20);
  EXPECT_EQ(MouseButtons(), 1 | 8);

  Key(SDL_KEYUP, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0);
  Key(SDL_KEYDOWN, SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 30, 40);
  testhooks::PumpEvents();
  EXPECT_EQ(MouseButtons(), 1 | 2 | 16) << "both buttons held, Ctrl instead of Shift";

  Key(SDL_KEYUP, SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 31, 41);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 32, 42);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = id;
  motion.motion.x = 50;
  motion.motion.y = 60;
  motion.motion.state = SDL_BUTTON_MMASK;
  SDL_PushEvent(&motion);
  testhooks::PumpEvents();
  EXPECT_EQ(MouseX(), 50);
  EXPECT_EQ(MouseY(), 60);
  EXPECT_EQ(MouseButtons(), 4);
}

// A drag that leaves the window: X goes on reporting positions outside the client area, and the
// mouse state keeps the last one inside; the buttons still follow.
TEST_F(EventTest, PointerOutsideTheWindowKeepsTheLastPositionInside) {
  auto motion = [this](int x, int y, uint32_t buttons) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = buttons;
    SDL_PushEvent(&e);
  };
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 30, 300);
  motion(10, 300, SDL_BUTTON_RMASK);
  motion(0, 299, SDL_BUTTON_RMASK);
  motion(-20, 298, SDL_BUTTON_RMASK);
  motion(-400, 900, SDL_BUTTON_RMASK);
  testhooks::PumpEvents();
  EXPECT_EQ(MouseX(), 0);
  EXPECT_EQ(MouseY(), 299);
  EXPECT_EQ(MouseButtons(), 2);
  motion(800, 10, SDL_BUTTON_RMASK);  // one past the right edge
  motion(5, 600, SDL_BUTTON_RMASK);   // one past the bottom edge
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 900, 700);
  testhooks::PumpEvents();
  EXPECT_EQ(MouseX(), 0);
  EXPECT_EQ(MouseY(), 299);
  EXPECT_EQ(MouseButtons(), 0) << "released outside";
  motion(799, 599, 0);
  testhooks::PumpEvents();
  EXPECT_EQ(MouseX(), 799);
  EXPECT_EQ(MouseY(), 599);
}

TEST_F(EventTest, HeldKeysFollowPressAndRelease) {
  Key(SDL_KEYDOWN, SDLK_UP, SDL_SCANCODE_UP, 0);
  Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, 0);
  testhooks::PumpEvents();
  EXPECT_EQ(GetAsyncKeyState(38), static_cast<int16_t>(0x8000));
  EXPECT_LT(GetAsyncKeyState(65), 0);
  EXPECT_EQ(GetAsyncKeyState(40), 0);
  Key(SDL_KEYUP, SDLK_UP, SDL_SCANCODE_UP, 0);
  testhooks::PumpEvents();
  EXPECT_EQ(GetAsyncKeyState(38), 0);
  // The keypad's 8 with NumLock off holds Up, and lets it go even if NumLock came on meanwhile.
  Key(SDL_KEYDOWN, SDLK_KP_8, SDL_SCANCODE_KP_8, 0);
  testhooks::PumpEvents();
  EXPECT_LT(GetAsyncKeyState(38), 0);
  Key(SDL_KEYUP, SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM);
  testhooks::PumpEvents();
  EXPECT_EQ(GetAsyncKeyState(38), 0);
  EXPECT_LT(GetAsyncKeyState(65), 0);

  testhooks::SetHeldKey(27, true);
  EXPECT_LT(GetAsyncKeyState(27), 0);
  testhooks::SetHeldKey(27, false);
  EXPECT_EQ(GetAsyncKeyState(27), 0);
  EXPECT_EQ(GetAsyncKeyState(-1), 0);
  EXPECT_EQ(GetAsyncKeyState(1000), 0);
}

// A Russian layout through events: letter keys type and hold their US letters (Shift and Caps
// Lock as on a US keyboard, Ctrl giving control codes), the Cyrillic text they send is dropped,
// and the digits, which are labelled as digits, still come as text. A German layout keeps its
// labels: the key at the US Y place is Z.
TEST_F(EventTest, KeysOfNonLatinLayoutsActByPlace) {
  struct Press {
    SDL_Scancode place;
    SDL_Keycode label;
    uint16_t mod;
    const char* text;  // what the layout sends as text, if anything
  };
  const Press presses[] = {
      {SDL_SCANCODE_A, 0x444, 0, "\xD1\x84"},                        // ef
      {SDL_SCANCODE_Z, 0x44F, 0, "\xD1\x8F"},                        // ya
      {SDL_SCANCODE_A, 0x444, KMOD_LSHIFT, "\xD0\xA4"},              // Shift: capital ef
      {SDL_SCANCODE_A, 0x444, KMOD_CAPS, "\xD0\xA4"},                // Caps Lock
      {SDL_SCANCODE_A, 0x444, KMOD_CAPS | KMOD_LSHIFT, "\xD1\x84"},  // both: small again
      {SDL_SCANCODE_A, 0x444, KMOD_LCTRL, nullptr},                  // Ctrl: control code
      {SDL_SCANCODE_1, SDLK_1, 0, "1"},                              // digit: as text
      {SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT, "!"},
      {SDL_SCANCODE_COMMA, 0x431, 0, "\xD0\xB1"},  // be, at the US comma
      {SDL_SCANCODE_Y, SDLK_z, 0, "z"},            // German Z
  };
  for (const Press& p : presses) {
    Key(SDL_KEYDOWN, p.label, p.place, p.mod);
    if (p.text) Text(p.text);
  }
  testhooks::PumpEvents();
  EXPECT_EQ(DrainKeys(), (std::vector<int>{'a', 'z', 'A', 'A', 'a', 1, '1', '!', ',', 'z'}));

  testhooks::ClearInput();
  Key(SDL_KEYDOWN, 0x444, SDL_SCANCODE_A, 0);
  Key(SDL_KEYDOWN, 0x44F, SDL_SCANCODE_Z, 0);
  testhooks::PumpEvents();
  EXPECT_LT(GetAsyncKeyState('A'), 0);
  EXPECT_LT(GetAsyncKeyState('Z'), 0);
  Key(SDL_KEYUP, 0x444, SDL_SCANCODE_A, 0);
  testhooks::PumpEvents();
  EXPECT_EQ(GetAsyncKeyState('A'), 0);
  EXPECT_LT(GetAsyncKeyState('Z'), 0);
  Key(SDL_KEYUP, 0x44F, SDL_SCANCODE_Z, 0);
  Key(SDL_KEYDOWN, SDLK_z, SDL_SCANCODE_Y, 0);  // German Z
  testhooks::PumpEvents();
  EXPECT_LT(GetAsyncKeyState('Z'), 0);
  EXPECT_EQ(GetAsyncKeyState('Y'), 0);
}

// Layouts switched while the program runs: the key codes stay those of the US layout it started
// on. Russian letters type and hold their US places; German Z and Y type and hold their labels and
// are let go by place; a Greek AltGr key whose text the programs would take (the registered sign,
// Latin-1 174) types its US letter only.
TEST_F(EventTest, KeysActByTheLayoutInUseAfterASwitch) {
  Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, 0);
  Text("\xD1\x84");  // ef
  Key(SDL_KEYDOWN, SDLK_y, SDL_SCANCODE_Y, 0);
  Text("z");
  Key(SDL_KEYDOWN, 0x3C1, SDL_SCANCODE_R, KMOD_RALT);  // Greek rho with AltGr
  Text("\xC2\xAE");
  testhooks::PumpEvents();
  EXPECT_EQ(DrainKeys(), (std::vector<int>{'a', 'z', 'r'}));
  EXPECT_LT(GetAsyncKeyState('A'), 0);
  EXPECT_LT(GetAsyncKeyState('Z'), 0);
  EXPECT_EQ(GetAsyncKeyState('Y'), 0);
  Key(SDL_KEYUP, SDLK_y, SDL_SCANCODE_Y, 0);
  Key(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A, 0);
  testhooks::PumpEvents();
  EXPECT_EQ(GetAsyncKeyState('Z'), 0);
  EXPECT_EQ(GetAsyncKeyState('A'), 0);
}

// Keys of German, UK, French, Greek and Russian layouts as their programs see them, AltGr levels
// included. Only letters of non-Latin scripts act by their US place; every other key acts by what
// it types, and a symbol beyond Latin-1 (the euro sign, an arrow, the numero sign) neither types
// nor holds anything: German AltGr+Z types an arrow, not Z and not the Y of its US place.
TEST_F(EventTest, LayoutsAndTheirAltGrLevels) {
  struct Press {
    const char* name;
    SDL_Scancode place;
    SDL_Keycode label;
    uint16_t mod;
    const char* text;
    std::vector<int> typed;
    std::vector<int> held;
  };
  const Press presses[] = {
      {"German AltGr+E: euro sign", SDL_SCANCODE_E, SDLK_e, KMOD_RALT, "\xE2\x82\xAC", {}, {}},
      {"German AltGr+Z at the US Y place: left arrow",
       SDL_SCANCODE_Y,
       SDLK_z,
       KMOD_RALT,
       "\xE2\x86\x90",
       {},
       {}},
      {"German AltGr+Q: at sign", SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, "@", {'@'}, {'Q'}},
      {"German AltGr+Y at the US Z place: guillemet",
       SDL_SCANCODE_Z,
       SDLK_y,
       KMOD_RALT,
       "\xC2\xBB",
       {0xBB},
       {'Y'}},
      {"German Z at the US Y place", SDL_SCANCODE_Y, SDLK_z, 0, "z", {'z'}, {'Z'}},
      {"UK AltGr+4: euro sign", SDL_SCANCODE_4, SDLK_4, KMOD_RALT, "\xE2\x82\xAC", {}, {}},
      {"UK AltGr+E: e-acute", SDL_SCANCODE_E, SDLK_e, KMOD_RALT, "\xC3\xA9", {0xE9}, {'E'}},
      {"French AltGr+E: euro sign", SDL_SCANCODE_E, SDLK_e, KMOD_RALT, "\xE2\x82\xAC", {}, {}},
      {"French AltGr+Q at the US A place: at sign",
       SDL_SCANCODE_A,
       SDLK_q,
       KMOD_RALT,
       "@",
       {'@'},
       {'Q'}},
      {"French A at the US Q place", SDL_SCANCODE_Q, SDLK_a, 0, "a", {'a'}, {'A'}},
      {"Greek zeta", SDL_SCANCODE_Z, 0x3B6, 0, "\xCE\xB6", {'z'}, {'Z'}},
      {"Greek AltGr+rho: registered sign",
       SDL_SCANCODE_R,
       0x3C1,
       KMOD_RALT,
       "\xC2\xAE",
       {'r'},
       {'R'}},
      {"Greek AltGr+epsilon: euro sign",
       SDL_SCANCODE_E,
       0x3B5,
       KMOD_RALT,
       "\xE2\x82\xAC",
       {'e'},
       {'E'}},
      {"Russian ef", SDL_SCANCODE_A, 0x444, 0, "\xD1\x84", {'a'}, {'A'}},
      {"Russian Shift+3: numero sign", SDL_SCANCODE_3, SDLK_3, KMOD_LSHIFT, "\xE2\x84\x96", {}, {}},
  };
  const auto heldKeys = [] {
    std::vector<int> held;
    for (int vk = 1; vk < 256; ++vk) {
      if (GetAsyncKeyState(vk) < 0) held.push_back(vk);
    }
    return held;
  };
  for (const Press& p : presses) {
    Key(SDL_KEYDOWN, p.label, p.place, p.mod);
    Text(p.text);
    testhooks::PumpEvents();
    EXPECT_EQ(DrainKeys(), p.typed) << p.name;
    EXPECT_EQ(heldKeys(), p.held) << p.name;
    Key(SDL_KEYUP, p.label, p.place, p.mod);
    testhooks::PumpEvents();
    EXPECT_EQ(heldKeys(), std::vector<int>{}) << p.name << ", released";
  }
}

// A full ring takes a key's codes whole or not at all: an extended key's 0 left without its scan
// code would pair with whatever key came next.
TEST_F(EventTest, AFullRingNeverSplitsAKeyPair) {
  std::vector<int> expected(kit::kKeyRingCapacity - 1, 'x');
  testhooks::InjectKeyCodes(expected);
  Key(SDL_KEYDOWN, SDLK_F1, SDL_SCANCODE_F1, 0);
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.windowID = id;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&close);
  Text("y");  // a single code still fits
  testhooks::PumpEvents();
  expected.push_back('y');
  EXPECT_EQ(DrainKeys(), expected);
}

TEST_F(EventTest, InjectedInputAndTheKeyRingOrder) {
  EXPECT_FALSE(KeyWaiting());
  testhooks::InjectKeyCodes({0, 59, 'x'});
  testhooks::InjectMouse(3, 4, 2);
  EXPECT_EQ(DrainKeys(), (std::vector<int>{0, 59, 'x'}));
  EXPECT_EQ(MouseX(), 3);
  EXPECT_EQ(MouseY(), 4);
  EXPECT_EQ(MouseButtons(), 2);
}

TEST_F(EventTest, EmptyKeyRingInTestModeFailsLoudly) {
  EXPECT_DEATH(NextKey(), "NextKey: the key ring is empty in test mode");
}

}  // namespace
