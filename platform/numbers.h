// Conversions from reals to integers as the programs make them: round to nearest, ties to even.
#pragma once

#include <cmath>
#include <cstdint>

// Rounds to the nearest integer, ties to even (the default rounding mode). A value outside the
// 64-bit range raises the invalid-operation exception, as a conversion of such a value must.
inline int64_t RoundInt(double v) { return std::llrint(v); }
inline int64_t RoundInt(long double v) { return std::llrintl(v); }

// A pixel coordinate: the rounded value's low 16 bits.
inline int16_t RoundPixel(double v) {
  return static_cast<int16_t>(static_cast<uint16_t>(std::llrint(v)));
}
inline int16_t RoundPixel(long double v) {
  return static_cast<int16_t>(static_cast<uint16_t>(std::llrintl(v)));
}

// Whether a value rounds to a 16-bit pixel coordinate (ties to even: -32768.5 still fits, 32767.5
// does not). Only finite values pass.
inline bool FitsPixel(double v) { return v >= -32768.5 && v < 32767.5; }
