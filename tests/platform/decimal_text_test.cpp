/*
 * Checks conversion between floating-point numbers and decimal text in both directions. Float to
 * text is compared with a table and then with std::to_chars, which acts as the reference over
 * boundary values and a sweep of bit patterns. Text to double is checked for which spellings are
 * accepted and for exact equality of the result.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/DecimalText.h"

using namespace flume;

namespace {

float FromBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

std::string StdShortest(float v) {
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  EXPECT_EQ(ec, std::errc());
  // to_chars writes no terminating zero, so the string is cut at the returned end pointer.
  return std::string(buf, p);
}

void ExpectSameAsStd(float v) {
  EXPECT_EQ(ShortestDecimal(v), StdShortest(v)) << std::hexfloat << v;
}

}  // namespace

TEST(ShortestDecimal, PlainValues) {
  // The shorter form wins and a tie goes to fixed: 0.001 and 1e-03 both take five characters,
  // while 0.0001 takes six against five for 1e-04.
  const struct { float v; const char* text; } cases[] = {
      {0.1f, "0.1"},           {1.0f, "1"},         {-2.5f, "-2.5"},
      {1234.5f, "1234.5"},     {100.0f, "100"},     {0.0f, "0"},
      {-0.0f, "-0"},           {0.001f, "0.001"},   {0.0001f, "1e-04"},
      {1e4f, "10000"},   {1e5f, "1e+05"},      {1e12f, "1e+12"},    {3.4028235e38f, "3.4028235e+38"},
      {1e-45f, "1e-45"},       {16777216.0f, "16777216"},
      {67108872.0f, "67108872"},  // the exact integer, not the rounded 67108870
  };
  for (const auto& c : cases) EXPECT_EQ(ShortestDecimal(c.v), c.text) << c.v;
  EXPECT_EQ(ShortestDecimal(std::numeric_limits<float>::infinity()), "inf");
  EXPECT_EQ(ShortestDecimal(std::nanf("")), "nan");
}

// Powers of two are where the nearest decimal of a given length can miss the
// float while the next one up still reads back; powers of ten are where the
// fixed and the scientific form change places.
TEST(ShortestDecimal, MatchesTheStandardLibraryAtPowersOfTwoAndTen) {
  for (uint32_t exp = 1; exp < 255; ++exp) {
    for (int d = -2; d <= 2; ++d) {
      // A negative d wraps as unsigned and the sum wraps back, so exp 1 with d -2 gives
      // 0x007ffffe, a subnormal just under the smallest normal float.
      const uint32_t bits = (exp << 23) + static_cast<uint32_t>(d);
      ExpectSameAsStd(FromBits(bits));
      ExpectSameAsStd(-FromBits(bits));
    }
  }
  for (int e = -45; e <= 38; ++e) {
    float p = std::pow(10.0f, static_cast<float>(e));
    // Starts three floats below the power, so the six checks run from there to two above it; near
    // 1e-45 the steps down stop at zero.
    for (int i = 0; i < 3; ++i) p = std::nextafter(p, 0.0f);
    for (int i = 0; i < 6; ++i, p = std::nextafter(p, INFINITY)) ExpectSameAsStd(p);
  }
}

TEST(ShortestDecimal, MatchesTheStandardLibraryAcrossTheRange) {
  // A stride prime to every power of two visits every exponent and mantissa pattern.
  for (uint64_t bits = 1; bits < 0x7f800000u; bits += 7919u * 13u) {
    ExpectSameAsStd(FromBits(static_cast<uint32_t>(bits)));
  }
  // The stride above jumps from 1 to 102948, passing over these.
  for (uint32_t bits = 1; bits < 2000; ++bits) ExpectSameAsStd(FromBits(bits));  // subnormals
}

TEST(ParseDecimal, AcceptsPlainDecimalsOnly) {
  // An empty optional means the text is refused; 1e999 is refused too, not read as infinity.
  const struct { const char* text; std::optional<double> value; } cases[] = {
      {"0", 0.0},        {"12", 12.0},     {"-3.25", -3.25},  {"1.", 1.0},
      {".5", 0.5},       {"-.5", -0.5},    {"2e3", 2000.0},   {"2.5E-1", 0.25},
      {"1e+2", 100.0},   {"", {}},         {"-", {}},         {".", {}},
      {"+1", {}},        {" 1", {}},       {"1 ", {}},        {"1e", {}},
      {"1e+", {}},       {"e5", {}},       {"0x10", {}},      {"inf", {}},
      {"nan", {}},       {"1,5", {}},      {"1e999", {}},     {"1.2.3", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDecimal(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseDecimal, ReadsTheNearestDouble) {
  EXPECT_EQ(ParseDecimal("0.1"), 0.1);
  EXPECT_EQ(ParseDecimal("1.7976931348623157e308"), std::numeric_limits<double>::max());
  // The sum is not the double nearest 0.3, so all 17 digits matter.
  EXPECT_EQ(ParseDecimal("0.30000000000000004"), 0.1 + 0.2);
}
