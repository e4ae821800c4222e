// Keys of non-Latin layouts: a key labelled in another script (Cyrillic, Greek, ...) acts as the
// key at its place on a US keyboard, so the programs' letter keys work on any layout. Keys with
// Latin labels act by their labels, as the user reads them (German Z and Y, French A and Q).
#include <SDL.h>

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

}  // namespace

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
