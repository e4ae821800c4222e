// Number/text conversions, characters and the random generator.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/runtime.h"

namespace {

struct ScientificCase {
  double value;
  const char* text;
};

// The form is a sign place, one digit, a point, 14 decimals, 'E' and a signed three-digit
// exponent: 1 + 1 + 1 + 14 + 1 + 4 = 22. Positive values and both zeros get a blank sign place.
// Infinities and NaN are right-aligned in the same 22 characters.
TEST(RealToScientific, WritesTheTwentyTwoCharacterForm) {
  const double inf = std::numeric_limits<double>::infinity();
  const ScientificCase cases[] = {
      {3, " 3.00000000000000E+000"},
      {1e-5, " 1.00000000000000E-005"},
      {-1, "-1.00000000000000E+000"},
      {0, " 0.00000000000000E+000"},
      {-0.0, " 0.00000000000000E+000"},  // not below zero: blank sign place
      {0.1, " 1.00000000000000E-001"},
      {123456789012345678.0, " 1.23456789012346E+017"},
      {1e-300, " 1.00000000000000E-300"},
      {1.7e308, " 1.70000000000000E+308"},
      {-DBL_MAX, "-1.79769313486232E+308"},
      {4.9406564584124654e-324, " 4.94065645841247E-324"},
      // Exact ties at the 16th digit round to even.
      {123456789012344.5, " 1.23456789012344E+014"},
      {123456789012345.5, " 1.23456789012346E+014"},
      {inf, "                  +Inf"},
      {-inf, "                  -Inf"},
      {std::nan(""), "                   Nan"},
  };
  for (const ScientificCase& c : cases) {
    const std::string text = RealToScientific(c.value);
    EXPECT_EQ(text, c.text) << c.value;
    EXPECT_EQ(text.size(), 22u) << c.value;
  }
}

struct FixedCase {
  double value;
  int width;
  int decimals;
  const char* text;
};

// Width is only a minimum: the text is padded on the left to reach it and never cut. Rounding uses
// the double's exact value. So 2.675, which is stored a little below, gives 2.67, while exact ties
// such as 0.125 go to the even digit.
TEST(RealToFixed, RoundsTheExactValueAndRightAligns) {
  const FixedCase cases[] = {
      {50, 4, 2, "50.00"},    // wider than the field: never cut
      {2.675, 3, 2, "2.67"},  // the double lies below 2.675
      {-2.35, 3, 2, "-2.35"},
      {0.125, 1, 2, "0.12"},  // exact tie: to even
      {0.375, 1, 2, "0.38"},  // exact tie: to even
      {3.14159, 10, 3, "     3.142"},
      {7, 0, 0, "7"},
      {1e20, 0, 0, "100000000000000000000"},
      {std::numeric_limits<double>::infinity(), 6, 2, "  +Inf"},
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(RealToFixed(c.value, c.width, c.decimals), c.text) << c.value;
  }
  // DBL_MAX is about 1.8e308, so its integer part has 309 digits. With the point and two decimals
  // that makes 312 characters, whatever the width.
  EXPECT_EQ(RealToFixed(DBL_MAX, 4, 2).size(), 309u + 3u);  // 309 digits, point, 2 decimals
}

// errorPos is 0 when the whole text is a number. Otherwise it is the 1-based position of the first
// bad character, and value is then 0.
struct ReadCase {
  const char* text;
  double value;
  int errorPos;
};

// Blanks are skipped only before the number, so "12 " fails at 3 and an all-blank text fails one
// past its end. Overflow is reported where the number begins, so "  -1e400" fails at 3. Underflow
// reads as 0 with no error.
TEST(TextToReal, ReadsTheWholeTextOrReportsTheFirstBadCharacter) {
  const ReadCase cases[] = {
      {"120", 120, 0},      {"  -1.5e3", -1500, 0},
      {"+2", 2, 0},         {"1E-2", 0.01, 0},
      {"007.250", 7.25, 0}, {"1e-400", 0, 0},  // below the smallest double: zero, no error
      {"", 0, 1},           {"   ", 0, 4},
      {"abc", 0, 1},        {"12 ", 0, 3},  // trailing blanks are not part of a number
      {"1.5.2", 0, 4},      {"1.", 0, 3},
      {".5", 0, 1},         {"1e", 0, 3},
      {"1e+", 0, 4},        {"-", 0, 2},
      {"0x10", 0, 2},       {"inf", 0, 1},
      {"nan", 0, 1},        {"1e400", 0, 1},  // too large for a double: an error, never an infinity
      {"  -1e400", 0, 3},
  };
  for (const ReadCase& c : cases) {
    int pos = -1;
    const double value = TextToReal(c.text, pos);
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(pos, c.errorPos) << '"' << c.text << '"';
  }
  int pos = -1;
  EXPECT_EQ(TextToReal("4.9406564584124654e-324", pos), 4.9406564584124654e-324);
  EXPECT_EQ(pos, 0);
}

TEST(TextToReal, ReadsBackEveryScientificText) {
  const double values[] = {3, -1e-5, 1.7e308, 4.9406564584124654e-324, 1.0 / 3.0, -123.456};
  for (double v : values) {
    int pos = -1;
    // Fifteen significant digits do not carry every bit of a double, so the round trip is held to
    // a relative error of 1e-14 rather than checked exactly.
    const double back = TextToReal(RealToScientific(v), pos);
    EXPECT_EQ(pos, 0) << v;
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << v;
  }
}

// UpperChar changes only 'a' to 'z'. The neighbours '`' and '{', digits, NUL and a byte above 127
// come back unchanged.
TEST(UpperCharAndIntToText, ConvertOnlyWhatTheyShould) {
  const std::pair<char, char> chars[] = {{'a', 'A'}, {'z', 'Z'}, {'A', 'A'},       {'`', '`'},
                                         {'{', '{'}, {'5', '5'}, {'\xE9', '\xE9'}, {'\0', '\0'}};
  for (auto [in, out] : chars) EXPECT_EQ(UpperChar(in), out) << int(in);
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(-1), "-1");
  // The smallest int64 has no positive counterpart, so negating it would overflow; its text must
  // still come out exact.
  EXPECT_EQ(IntToText(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
}

TEST(Random, FixedSeedGivesTheGeneratorsSequence) {
  // seed := seed * 134775813 + 1 (mod 2^32); draw = (seed * n) >> 32
  SeedRandom(12345);
  const int expected[] = {385, 289, 79, 553, 633, 341};
  for (int e : expected) EXPECT_EQ(RandomBelow(1000), e);
  // A bound just below 2^31 checks the draw over the whole non-negative int range.
  SeedRandom(0);
  const int wide[] = {0, 67387906, 1849087502, 435039309};
  for (int e : wide) EXPECT_EQ(RandomBelow(2147483647), e);
}

TEST(Random, StaysInRangeAndReachesEveryValue) {
  SeedRandom(7);
  for (int n : {1, 2, 3, 7, 10, 25}) {
    std::vector<int> hits(static_cast<size_t>(n), 0);
    for (int i = 0; i < 2000; ++i) {
      const int r = RandomBelow(n);
      ASSERT_GE(r, 0);
      ASSERT_LT(r, n);
      ++hits[static_cast<size_t>(r)];
    }
    for (int v = 0; v < n; ++v)
      EXPECT_GT(hits[static_cast<size_t>(v)], 0) << "n=" << n << " v=" << v;
  }
  EXPECT_EQ(RandomBelow(0), 0);
  EXPECT_EQ(RandomBelow(-5), 0);
}

}  // namespace
