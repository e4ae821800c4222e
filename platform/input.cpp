// Keyboard and mouse: window-system events turned into the key ring, the mouse state and the
// held-key table, pumped on the main thread from the kit calls that read input or wait.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/fp_env.h"
#include "platform/kit_state.h"

namespace kit {

void KeyRing::Push(int code) {
  if (count == kKeyRingCapacity) return;
  codes[(head + count) % kKeyRingCapacity] = static_cast<uint8_t>(code);
  ++count;
}

void KeyRing::PushAll(const uint8_t* codes, int n) {
  if (count + n > kKeyRingCapacity) return;
  for (int i = 0; i < n; ++i) Push(codes[i]);
}

int KeyRing::Pop() {
  if (count == 0) return -1;
  const int code = codes[head];
  head = (head + 1) % kKeyRingCapacity;
  --count;
  return code;
}

namespace {

// PC scan codes of the keys that arrive as 0 followed by the scan code.
int ExtendedScanCode(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_UP:
      return 72;
    case SDLK_DOWN:
      return 80;
    case SDLK_LEFT:
      return 75;
    case SDLK_RIGHT:
      return 77;
    case SDLK_HOME:
      return 71;
    case SDLK_END:
      return 79;
    case SDLK_PAGEUP:
      return 73;
    case SDLK_PAGEDOWN:
      return 81;
    case SDLK_INSERT:
      return 82;
    case SDLK_DELETE:
      return 83;
    default:
      return 0;
  }
}

// The keypad's navigation keys, which it gives while NumLock is off, as their main-block twins.
SDL_Keycode KeypadNavigation(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_KP_8:
      return SDLK_UP;
    case SDLK_KP_2:
      return SDLK_DOWN;
    case SDLK_KP_4:
      return SDLK_LEFT;
    case SDLK_KP_6:
      return SDLK_RIGHT;
    case SDLK_KP_7:
      return SDLK_HOME;
    case SDLK_KP_1:
      return SDLK_END;
    case SDLK_KP_9:
      return SDLK_PAGEUP;
    case SDLK_KP_3:
      return SDLK_PAGEDOWN;
    case SDLK_KP_0:
      return SDLK_INSERT;
    case SDLK_KP_PERIOD:
      return SDLK_DELETE;
    default:
      return SDLK_UNKNOWN;
  }
}

// F1..F10 as 0..9, or -1.
int FunctionKeyIndex(SDL_Keycode sym) {
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return static_cast<int>(sym - SDLK_F1);
  return -1;
}

}  // namespace

int KeyDownCodes(SDL_Keycode sym, uint16_t modifiers, uint8_t out[2]) {
  const bool alt = modifiers & KMOD_ALT;
  const bool ctrl = modifiers & KMOD_CTRL;
  const bool shift = modifiers & KMOD_SHIFT;
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      out[0] = 13;
      return 1;
    case SDLK_ESCAPE:
      out[0] = 27;
      return 1;
    case SDLK_BACKSPACE:
      out[0] = 8;
      return 1;
    case SDLK_TAB:
      out[0] = 9;
      return 1;
    default:
      break;
  }
  // Control codes come only from here: the window system sends no text for them.
  if (ctrl && !alt && sym >= SDLK_a && sym <= SDLK_z) {
    out[0] = static_cast<uint8_t>(sym - SDLK_a + 1);
    return 1;
  }
  const int f = FunctionKeyIndex(sym);
  if (f >= 0) {
    out[0] = 0;
    out[1] = static_cast<uint8_t>((alt ? 104 : ctrl ? 94 : shift ? 84 : 59) + f);
    return 2;
  }
  if (!(modifiers & KMOD_NUM)) {
    if (const SDL_Keycode nav = KeypadNavigation(sym); nav != SDLK_UNKNOWN) sym = nav;
  }
  const int scan = ExtendedScanCode(sym);
  if (scan != 0) {
    out[0] = 0;
    out[1] = static_cast<uint8_t>(scan);
    return 2;
  }
  return 0;  // printable keys arrive as text input
}

int VirtualKeyOf(const SDL_Keysym& key) {
  // Letters follow the key's label on the user's layout, not its place on a US keyboard.
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return 65 + static_cast<int>(key.sym - SDLK_a);
  if (!(key.mod & KMOD_NUM)) {
    switch (KeypadNavigation(key.sym)) {
      case SDLK_UP:
        return 38;
      case SDLK_DOWN:
        return 40;
      case SDLK_LEFT:
        return 37;
      case SDLK_RIGHT:
        return 39;
      case SDLK_INSERT:
        return 45;
      case SDLK_DELETE:
        return 46;
      default:
        break;
    }
  }
  const SDL_Scancode sc = key.scancode;
  // A letter key labelled with no letter (a French comma at the US M place) has no letter code.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 0;
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return 49 + (sc - SDL_SCANCODE_1);
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return 112 + (sc - SDL_SCANCODE_F1);
  switch (sc) {
    case SDL_SCANCODE_0:
      return 48;
    case SDL_SCANCODE_SPACE:
      return 32;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return 13;
    case SDL_SCANCODE_ESCAPE:
      return 27;
    case SDL_SCANCODE_BACKSPACE:
      return 8;
    case SDL_SCANCODE_TAB:
      return 9;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
      return 16;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
      return 17;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
      return 18;
    case SDL_SCANCODE_LEFT:
      return 37;
    case SDL_SCANCODE_UP:
      return 38;
    case SDL_SCANCODE_RIGHT:
      return 39;
    case SDL_SCANCODE_DOWN:
      return 40;
    case SDL_SCANCODE_INSERT:
      return 45;
    case SDL_SCANCODE_DELETE:
      return 46;
    default:
      return 0;
  }
}

int MouseButtonSet(uint32_t mask, uint16_t modifiers) {
  int set = 0;
  if (mask & SDL_BUTTON_LMASK) set |= 1;
  if (mask & SDL_BUTTON_RMASK) set |= 2;
  if (mask & SDL_BUTTON_MMASK) set |= 4;
  if (modifiers & KMOD_SHIFT) set |= 8;
  if (modifiers & KMOD_CTRL) set |= 16;
  return set;
}

void AppendLatin1(const char* utf8, KeyRing& ring) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    if (*p < 0x80) {
      ring.Push(*p++);
    } else if ((*p & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
      const int code = ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
      if (code < 256) ring.Push(code);
      p += 2;
    } else {
      // A character beyond Latin-1 (or a stray byte): skip its bytes.
      ++p;
      while ((*p & 0xC0) == 0x80) ++p;
    }
  }
}

constexpr uint8_t kClosePair[2] = {0, 107};

namespace {
// The pointer belongs to the window: a drag that leaves it goes on reporting positions outside
// the client area, which keep the last position inside instead.
void KeepPointerIfOver(int x, int y) {
  if (x < 0 || y < 0 || x >= state.width || y >= state.height) return;
  state.mouseX = x;
  state.mouseY = y;
}
// Holds a key's virtual-key code down (or moves its hold to another code), remembering it by place.
void Hold(SDL_Scancode place, int vk) {
  if (place < 0 || place >= SDL_NUM_SCANCODES) return;  // only a made-up event carries one
  const int before = state.heldByPlace[place];
  if (before == vk) return;
  if (before != 0) state.held[before] = false;
  if (vk != 0) state.held[vk] = true;
  state.heldByPlace[place] = static_cast<uint8_t>(vk);
}

// Settles how the last key pressed acts, with the text its layout sent for it (nullptr: none came).
void SettleKeyPressed(const char* text) {
  if (!state.keyAwaitingText) return;
  state.keyAwaitingText = false;
  const TypedKeyAction action = ActOnTypedText(state.keyPressed, text);
  if (action.byPlace) {
    if (action.usCharacter != 0) state.keys.Push(action.usCharacter);
  } else if (text != nullptr) {
    AppendLatin1(text, state.keys);
  }
  Hold(state.keyPressed.scancode, action.heldKey);
}

}  // namespace

void HandleEvent(const SDL_Event& e) {
  // The text a key sends comes as the event right after the key's own.
  if (e.type != SDL_TEXTINPUT) SettleKeyPressed(nullptr);
  switch (e.type) {
    case SDL_KEYDOWN: {
      state.modifiers = e.key.keysym.mod;
      const SDL_Keysym key = ActingKey(e.key.keysym);
      uint8_t codes[2];
      const int n = KeyDownCodes(key.sym, key.mod, codes);
      state.keys.PushAll(codes, n);
      Hold(key.scancode, VirtualKeyOf(key));
      // A key with no code of its own types through the text that follows it, if any.
      state.keyAwaitingText = n == 0;
      state.keyPressed = e.key.keysym;
      break;
    }
    case SDL_KEYUP: {
      state.modifiers = e.key.keysym.mod;
      // Lets go of what the place held when pressed: whatever the layout or NumLock say now.
      Hold(e.key.keysym.scancode, 0);
      break;
    }
    case SDL_TEXTINPUT:
      if (state.keyAwaitingText) {
        SettleKeyPressed(e.text.text);
      } else {
        AppendLatin1(e.text.text, state.keys);
      }
      break;
    case SDL_MOUSEMOTION:
      KeepPointerIfOver(e.motion.x, e.motion.y);
      state.sdlButtons = e.motion.state;
      state.mouseButtons = MouseButtonSet(state.sdlButtons, state.modifiers);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      KeepPointerIfOver(e.button.x, e.button.y);
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        state.sdlButtons |= SDL_BUTTON(e.button.button);
      } else {
        state.sdlButtons &= ~SDL_BUTTON(e.button.button);
      }
      state.mouseButtons = MouseButtonSet(state.sdlButtons, state.modifiers);
      break;
    case SDL_QUIT:
      // A Wayland connection that broke arrives as a quit too: that ends the program here.
      CheckDisplayConnection();
      // The close box (or the session asking the program to end) closes nothing: it queues the
      // pair of Alt+F4, and each program decides what that means.
      state.keys.PushAll(kClosePair, 2);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        state.keys.PushAll(kClosePair, 2);
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        state.shownDirty = true;
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Key releases made elsewhere never reach us: nothing counts as held any more.
        state.held.fill(false);
        state.heldByPlace.fill(0);
      }
      break;
    default:
      break;
  }
}

void PumpAllEvents() {
  EnsureWindow();
  if (!state.window) return;
  FloatTrapsMasked masked;
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
  SettleKeyPressed(nullptr);  // a key that sent no text (Alt held, say)
  CheckDisplayConnection();
}

void PumpIfDue() {
  // Tests drive input themselves (testhooks::PumpEvents); nothing arrives behind their back.
  if (state.testMode || !state.open) return;
  const uint64_t now = NowMs();
  if (now == state.lastPumpMs) return;
  state.lastPumpMs = now;
  PumpAllEvents();
  PresentIfDue();
}

// Blocks until an event arrives or the next presentation is due, presenting while it waits.
void WaitForInput() {
  EnsureWindow();
  if (!state.window) {
    SDL_Delay(static_cast<uint32_t>(kKeyWaitSliceMs));
    return;
  }
  {
    FloatTrapsMasked masked;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(kKeyWaitSliceMs))) HandleEvent(e);
  }
  PumpAllEvents();
  PresentIfDue();
}

}  // namespace kit

using kit::state;

bool KeyWaiting() {
  kit::PumpIfDue();
  return state.keys.count > 0;
}

int NextKey() {
  kit::PumpIfDue();
  for (;;) {
    const int code = state.keys.Pop();
    if (code >= 0) return code;
    if (state.testMode) {
      std::fprintf(stderr, "NextKey: the key ring is empty in test mode\n");
      std::abort();
    }
    kit::WaitForInput();
  }
}

int MouseX() {
  kit::PumpIfDue();
  return state.mouseX;
}

int MouseY() {
  kit::PumpIfDue();
  return state.mouseY;
}

int MouseButtons() {
  kit::PumpIfDue();
  return state.mouseButtons;
}

int16_t GetAsyncKeyState(int virtualKey) {
  kit::PumpIfDue();
  if (virtualKey < 0 || virtualKey > 255 || !state.held[virtualKey]) return 0;
  return static_cast<int16_t>(0x8000);
}
