// Characters and conversions between numbers and text.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/fp_env.h"
#include "platform/runtime.h"
#include "platform/runtime_detail.h"

namespace runtime_detail {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips a run of digits from i; returns the index after it.
size_t SkipDigits(const char* text, size_t length, size_t i) {
  while (i < length && IsDigit(text[i])) ++i;
  return i;
}

// Whether the span is a word for a non-finite value: [+-] inf, infinity or nan, in any case.
bool IsNonFiniteWord(const char* text, size_t length) {
  size_t i = (length > 0 && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  std::string word;
  for (; i < length; ++i) word += static_cast<char>(text[i] | 0x20);
  return word == "inf" || word == "infinity" || word == "nan";
}

}  // namespace

size_t ParseInteger(const char* text, size_t length, int64_t& value) {
  value = 0;
  if (IsNonFiniteWord(text, length)) return kNumberOutOfRange;
  size_t i = 0;
  const bool negative = i < length && text[i] == '-';
  if (i < length && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == length || !IsDigit(text[i])) return i;
  // Magnitudes up to 2^63 are accumulated unsigned, so the most negative int64 reads too.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t magnitude = 0;
  bool overflow = false;
  for (; i < length && IsDigit(text[i]); ++i) {
    const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    if (magnitude > (limit - digit) / 10) overflow = true;
    if (!overflow) magnitude = magnitude * 10 + digit;
  }
  if (i != length) return i;
  if (overflow) return kNumberOutOfRange;
  value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return kNumberOk;
}

size_t ParseReal(const char* text, size_t length, double& value) {
  value = 0;
  if (IsNonFiniteWord(text, length)) return kNumberOutOfRange;
  size_t i = 0;
  if (i < length && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == length || !IsDigit(text[i])) return i;
  i = SkipDigits(text, length, i);
  if (i < length && text[i] == '.') {
    ++i;
    if (i == length || !IsDigit(text[i])) return i;
    i = SkipDigits(text, length, i);
  }
  if (i < length && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < length && (text[i] == '+' || text[i] == '-')) ++i;
    if (i == length || !IsDigit(text[i])) return i;
    i = SkipDigits(text, length, i);
  }
  if (i != length) return i;
  // The span is exactly a decimal number, so strtod reads all of it. Library conversion code may
  // raise overflow or underflow internally: keep it away from the program's traps.
  double parsed;
  {
    FloatTrapsMasked masked;
    parsed = std::strtod(text, nullptr);
  }
  // Too large for a double is an error, never an infinity; too small rounds to zero or a
  // subnormal value, as any real close to zero does.
  if (std::isinf(parsed)) return kNumberOutOfRange;
  value = parsed;
  return kNumberOk;
}

}  // namespace runtime_detail

char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string IntToText(int64_t value) { return std::to_string(value); }

namespace {

// Infinities and not-a-number have no digits; they are written as these words, right-aligned.
const char* NonFiniteWord(double value) {
  if (std::isnan(value)) return "Nan";
  return std::signbit(value) ? "-Inf" : "+Inf";
}

std::string RightAligned(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

}  // namespace

std::string RealToFixed(double value, int width, int decimals) {
  // Negative widths and decimals mean none; the upper limits only keep the text of a sane size.
  const int w = width < 0 ? 0 : (width > 255 ? 255 : width);
  const int d = decimals < 0 ? 0 : (decimals > 100 ? 100 : decimals);
  if (!std::isfinite(value)) return RightAligned(NonFiniteWord(value), static_cast<size_t>(w));
  // printf rounds the exact binary value to nearest, ties to even; the longest finite value has
  // 309 integer digits.
  char text[512];
  {
    FloatTrapsMasked masked;
    std::snprintf(text, sizeof text, "%*.*f", w, d, value);
  }
  return text;
}

std::string RealToScientific(double value) {
  if (!std::isfinite(value)) return RightAligned(NonFiniteWord(value), 22);
  // "%.14E" gives the 15 significant digits rounded from the exact binary value, but a two-digit
  // exponent at least: the exponent is rewritten as sign and three digits.
  char digits[32];
  {
    FloatTrapsMasked masked;
    std::snprintf(digits, sizeof digits, "%.14E", std::fabs(value));
  }
  const int exponent = std::atoi(digits + 17);  // "d.ddddddddddddddE" is 17 characters
  char text[32];
  std::snprintf(text, sizeof text, "%c%.17s%c%03d", value < 0 ? '-' : ' ', digits,
                exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  return text;
}

double TextToReal(const std::string& text, int& errorPos) {
  size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  double value = 0;
  const size_t stop = runtime_detail::ParseReal(text.c_str() + start, text.size() - start, value);
  // A number out of range is an error at its first character.
  const size_t at = stop == runtime_detail::kNumberOutOfRange ? 0 : stop;
  errorPos = stop == runtime_detail::kNumberOk ? 0 : static_cast<int>(start + at + 1);
  return value;
}
