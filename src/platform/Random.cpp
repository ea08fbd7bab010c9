#include "platform/Random.h"

namespace flume {

namespace {

// The high and low 64 bits of a * b.
void Multiply(uint64_t a, uint64_t b, uint64_t& high, uint64_t& low) {
#ifdef __SIZEOF_INT128__
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  low = static_cast<uint64_t>(p);
  high = static_cast<uint64_t>(p >> 64);
#else
  const uint64_t aLo = a & 0xffffffffu, aHi = a >> 32, bLo = b & 0xffffffffu, bHi = b >> 32;
  const uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
  const uint64_t mid = (ll >> 32) + (lh & 0xffffffffu) + (hl & 0xffffffffu);
  low = (mid << 32) | (ll & 0xffffffffu);
  high = hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
#endif
}

}  // namespace

void RandomGenerator::Seed(uint64_t seed) {
  seed_ = seed;
  gen_.seed(seed);
}

uint64_t RandomGenerator::Next() { return gen_(); }

int RandomGenerator::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // 64 random bits times the span, the high half kept; the draws that would
  // make some values likelier are thrown away (looked for only where the low
  // half is below the span: next to never).
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  uint64_t high, low;
  Multiply(Next(), span, high, low);
  if (low < span) [[unlikely]]
    high = Redraw(span, high, low);
  return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(high));
}

uint64_t RandomGenerator::Redraw(uint64_t span, uint64_t high, uint64_t low) {
  const uint64_t threshold = (0 - span) % span;
  while (low < threshold) Multiply(Next(), span, high, low);
  return high;
}

float RandomGenerator::RangeFloat(float lo, float hi) {
  if (hi <= lo) return lo;
  // 64 bits onto [0, 1] as a float; weighted ends rather than lo + (hi - lo) * u,
  // which overflows for the widest ranges.
  const float u = static_cast<float>(Next()) / 18446744073709551616.0f;
  const float v = lo * (1.0f - u) + hi * u;
  return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace flume
