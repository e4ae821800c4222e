// Keys of non-Latin layouts: a key labelled in another script (Cyrillic, Greek, ...) acts as the
// key at its place on a US keyboard, so the programs' letter keys work on any layout. Keys with
// Latin labels act by their labels, as the user reads them (German Z and Y, French A and Q).
#include <SDL.h>

#include <cctype>
#include <cstdint>

#include "platform/kit_state.h"

namespace kit {
namespace {

// Whether a key's label is a character of a script other than Latin. Latin letters, Latin-1
// punctuation and every key without a character label (arrows, F-keys) are not.
bool NonLatinLabel(SDL_Keycode sym) {
  if (sym < 0x370 || (sym & SDLK_SCANCODE_MASK) != 0) return false;
  const auto inRange = [sym](SDL_Keycode first, SDL_Keycode last) {
    return sym >= first && sym <= last;
  };
  // Latin Extended Additional, Extended-C, -D and -E, and the full-width Latin letters.
  return !inRange(0x1E00, 0x1EFF) && !inRange(0x2C60, 0x2C7F) && !inRange(0xA720, 0xA7FF) &&
         !inRange(0xAB30, 0xAB6F) && !inRange(0xFF21, 0xFF3A) && !inRange(0xFF41, 0xFF5A);
}

struct UsKey {
  char plain;
  char shifted;
};

// The printable keys of a US keyboard by place: letters, digits and the punctuation keys.
UsKey UsKeyAt(SDL_Scancode place) {
  if (place >= SDL_SCANCODE_A && place <= SDL_SCANCODE_Z) {
    const char letter = static_cast<char>('a' + (place - SDL_SCANCODE_A));
    return {letter, static_cast<char>(letter - 'a' + 'A')};
  }
  if (place >= SDL_SCANCODE_1 && place <= SDL_SCANCODE_0) {
    const int i = place - SDL_SCANCODE_1;
    return {"1234567890"[i], "!@#$%^&*()"[i]};
  }
  switch (place) {
    case SDL_SCANCODE_GRAVE:
      return {'`', '~'};
    case SDL_SCANCODE_MINUS:
      return {'-', '_'};
    case SDL_SCANCODE_EQUALS:
      return {'=', '+'};
    case SDL_SCANCODE_LEFTBRACKET:
      return {'[', '{'};
    case SDL_SCANCODE_RIGHTBRACKET:
      return {']', '}'};
    case SDL_SCANCODE_BACKSLASH:
      return {'\\', '|'};
    case SDL_SCANCODE_SEMICOLON:
      return {';', ':'};
    case SDL_SCANCODE_APOSTROPHE:
      return {'\'', '"'};
    case SDL_SCANCODE_COMMA:
      return {',', '<'};
    case SDL_SCANCODE_PERIOD:
      return {'.', '>'};
    case SDL_SCANCODE_SLASH:
      return {'/', '?'};
    default:
      return {0, 0};
  }
}

// The first character of UTF-8 text, 0 for none or a broken sequence.
uint32_t FirstCharacter(const char* utf8) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  if (p == nullptr || p[0] == 0) return 0;
  if (p[0] < 0x80) return p[0];
  const int extra = p[0] >= 0xF0 ? 3 : p[0] >= 0xE0 ? 2 : p[0] >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0;
  uint32_t c = p[0] & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (p[i] & 0x3F);
  }
  return c;
}

// A letter of the Latin script: ASCII, Latin-1 (not its multiplication and division signs) and
// Latin Extended-A and -B.
bool LatinLetter(uint32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7;
}

}  // namespace

TypedKeyAction ActOnTypedText(const SDL_Keysym& key, const char* text) {
  const uint32_t typed = FirstCharacter(text);
  // The layout active now speaks through the text; the key code may still be that of the layout
  // the program started on (SDL keeps it after a layout switch). A key labelled in a non-Latin
  // script acts by its US place unless its text is now a Latin letter; a Latin-labelled key acts
  // by its US place once its text is in a non-Latin script.
  const bool byPlace = NonLatinLabel(key.sym)
                           ? !LatinLetter(typed)
                           : typed != 0 && NonLatinLabel(static_cast<SDL_Keycode>(typed));
  if (byPlace) {
    const SDL_Keysym acting{key.scancode, static_cast<SDL_Keycode>(UsKeyAt(key.scancode).plain),
                            key.mod, 0};
    return {true, UsTypedCharacter(acting), VirtualKeyOf(acting)};
  }
  // A Latin letter held acts by the letter the layout types now (German Z at the US Y place),
  // unless a modifier chose another level of the key.
  int vk = VirtualKeyOf(key);
  const bool plainLevel = (key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_MODE)) == 0;
  if (plainLevel && typed < 0x80 && std::isalpha(static_cast<int>(typed))) {
    vk = std::toupper(static_cast<int>(typed));
  }
  return {false, 0, vk};
}

SDL_Keysym ActingKey(const SDL_Keysym& key) {
  SDL_Keysym acting = key;
  if (!NonLatinLabel(key.sym)) return acting;
  if (const char plain = UsKeyAt(key.scancode).plain) acting.sym = static_cast<SDL_Keycode>(plain);
  return acting;
}

int UsTypedCharacter(const SDL_Keysym& key) {
  const UsKey us = UsKeyAt(key.scancode);
  const bool letter = us.plain >= 'a' && us.plain <= 'z';
  // Caps Lock turns letters only, and Shift turns them back, as on a US keyboard.
  bool shifted = (key.mod & KMOD_SHIFT) != 0;
  if (letter && (key.mod & KMOD_CAPS) != 0) shifted = !shifted;
  return static_cast<unsigned char>(shifted ? us.shifted : us.plain);
}

}  // namespace kit
