// Keys of non-Latin layouts: a key labelled with a letter of another script (Cyrillic, Greek, ...)
// acts as the key at its place on a US keyboard, so the programs' letter keys work on any layout.
// Every other key acts by its label, as the user reads it (German Z and Y, French A and Q, the
// symbols AltGr types).
#include <SDL.h>

#include <cctype>
#include <cstdint>

#include "platform/kit_state.h"

namespace kit {
namespace {

// Whether a character is a letter of a script other than Latin, one that has keyboards of its own
// whose letter keys the programs must reach by place. Decided by Unicode block: the letter blocks
// of those scripts, never the blocks of punctuation, arrows, currency, letterlike or math symbols,
// which a Latin layout types with AltGr and which must act by their labels. Keys without a
// character label (arrows, F-keys) carry SDL's scancode mask and fall outside every range.
bool NonLatinLetter(uint32_t c) {
  struct Block {
    uint32_t first;
    uint32_t last;
  };
  static constexpr Block kBlocks[] = {
      {0x0370, 0x03FF},  // Greek and Coptic
      {0x0400, 0x052F},  // Cyrillic, Cyrillic Supplement
      {0x0530, 0x058F},  // Armenian
      {0x0590, 0x05FF},  // Hebrew
      {0x0600, 0x06FF},  // Arabic
      {0x0700, 0x07BF},  // Syriac, Arabic Supplement, Thaana
      {0x0900, 0x0DFF},  // Devanagari to Sinhala: the Indic scripts
      {0x0E00, 0x0FFF},  // Thai, Lao, Tibetan
      {0x1000, 0x109F},  // Myanmar
      {0x10A0, 0x10FF},  // Georgian
      {0x1100, 0x11FF},  // Hangul Jamo
      {0x1200, 0x139F},  // Ethiopic, Ethiopic Supplement
      {0x1780, 0x17FF},  // Khmer
      {0x1F00, 0x1FFF},  // Greek Extended
      {0x3040, 0x318F},  // Hiragana, Katakana, Bopomofo, Hangul Compatibility Jamo
      {0x3400, 0x4DBF},  // CJK Unified Ideographs Extension A
      {0x4E00, 0x9FFF},  // CJK Unified Ideographs
      {0xAC00, 0xD7AF},  // Hangul Syllables
  };
  for (const Block& b : kBlocks) {
    if (c >= b.first && c <= b.last) return true;
  }
  return false;
}

bool NonLatinLetterLabel(SDL_Keycode sym) {
  return sym > 0 && NonLatinLetter(static_cast<uint32_t>(sym));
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
  // the program started on (SDL keeps it after a layout switch). A key labelled with a non-Latin
  // letter acts by its US place unless its text is now a Latin letter; any other key acts by its
  // US place only when its text is a non-Latin letter, never for a symbol AltGr types.
  const bool byPlace = NonLatinLetterLabel(key.sym) ? !LatinLetter(typed) : NonLatinLetter(typed);
  if (byPlace) {
    const SDL_Keysym acting{key.scancode, static_cast<SDL_Keycode>(UsKeyAt(key.scancode).plain),
                            key.mod, 0};
    return {true, UsTypedCharacter(acting), VirtualKeyOf(acting)};
  }
  // A key whose text the programs cannot type (beyond Latin-1: the euro sign, an arrow) does
  // nothing: the user chose a symbol, not the letter or digit on the key (German AltGr+E, AltGr+Z).
  if (typed > 0xFF) return {false, 0, 0};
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
  if (!NonLatinLetterLabel(key.sym)) return acting;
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
