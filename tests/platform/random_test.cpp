#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

#include "platform/Random.h"

using namespace flume;

// The bits are std::mt19937_64's, which the standard defines to the bit: its
// 10000th output from the default seed is fixed by the standard itself.
TEST(RandomGenerator, SeedNamesTheSameBitsEverywhere) {
  RandomGenerator g(5489);  // mt19937_64's default seed
  for (int i = 1; i < 10000; ++i) g.Next();
  EXPECT_EQ(g.Next(), 9981545732273789042ull);
  RandomGenerator five(5);
  const uint64_t first = five.Next();
  five.Next();
  five.Seed(5);  // seeding again starts the sequence again
  EXPECT_EQ(five.Next(), first);
  EXPECT_EQ(five.seed(), 5u);
}

TEST(RandomGenerator, IntegerRangesStayInsideAndCoverEveryValue) {
  const struct { int lo, hi; } cases[] = {
      {0, 3}, {-5, 5}, {1, 2}, {INT_MIN, INT_MAX}, {INT_MIN, INT_MIN + 2}, {7, 7}, {9, 3}};
  RandomGenerator g(11);
  for (const auto& c : cases) {
    for (int i = 0; i < 2000; ++i) {
      const int v = g.Range(c.lo, c.hi);
      if (c.hi <= c.lo) {
        ASSERT_EQ(v, c.lo) << "an empty range gives its minimum";
      } else {
        ASSERT_GE(v, c.lo);
        ASSERT_LT(v, c.hi);
      }
    }
  }
  // Even shares: 60000 draws of three values, each within 3% of a third.
  std::array<int, 3> counts{};
  for (int i = 0; i < 60000; ++i) ++counts[static_cast<size_t>(g.Range(0, 3))];
  for (int n : counts) EXPECT_NEAR(n, 20000, 600);
  // A span that does not divide 2^32 evenly is still even (no modulo bias).
  int low = 0;
  const int big = 3 << 29;  // values below 2^31 would come up twice as often with a plain modulo
  for (int i = 0; i < 60000; ++i) low += g.Range(0, big) < (1 << 30);
  EXPECT_NEAR(low, 40000, 800);
}

// A seed names the same integers everywhere: a saved run replays only if the
// mapping of the bits onto a range never changes.
TEST(RandomGenerator, IntegerRangesMapTheBitsTheSameWayEverywhere) {
  const struct {
    int lo, hi;
    std::array<int, 4> draws;
  } cases[] = {{0, 3, {2, 2, 0, 2}},
               {-5, 5, {-4, -5, 3, 4}},
               {0, 14, {3, 10, 10, 8}},
               {1, INT_MAX, {853507614, 662560374, 1787067971, 652846119}}};
  RandomGenerator g(7);
  for (const auto& c : cases)
    for (int expected : c.draws) EXPECT_EQ(g.Range(c.lo, c.hi), expected) << c.lo << ".." << c.hi;
}

TEST(RandomGenerator, FloatRangesIncludeTheirEnds) {
  RandomGenerator g(3);
  const struct { float lo, hi; } cases[] = {{0.f, 1.f}, {-2.5f, 4.f}, {-3.4e38f, 3.4e38f}};
  for (const auto& c : cases) {
    float seenLo = c.hi, seenHi = c.lo;
    for (int i = 0; i < 20000; ++i) {
      const float v = g.RangeFloat(c.lo, c.hi);
      ASSERT_GE(v, c.lo);
      ASSERT_LE(v, c.hi);
      seenLo = std::min(seenLo, v);
      seenHi = std::max(seenHi, v);
    }
    EXPECT_LT(seenLo, c.lo + (c.hi / 2 - c.lo / 2) * 0.01f);  // spread over the range
    EXPECT_GT(seenHi, c.hi - (c.hi / 2 - c.lo / 2) * 0.01f);
  }
  EXPECT_EQ(g.RangeFloat(1.f, 1.f), 1.f);
  EXPECT_EQ(g.RangeFloat(2.f, 1.f), 2.f);
}
