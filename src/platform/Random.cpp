#include "platform/Random.h"

namespace flume {

namespace {

uint64_t SplitMix64(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

uint64_t RotateLeft(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void RandomGenerator::Seed(uint64_t seed) {
  seed_ = seed;
  uint64_t x = seed;
  for (uint64_t& s : state_) s = SplitMix64(x);  // never all zero
}

uint64_t RandomGenerator::Next() {
  uint64_t* s = state_;
  const uint64_t result = RotateLeft(s[1] * 5, 7) * 9;
  const uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = RotateLeft(s[3], 45);
  return result;
}

int RandomGenerator::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // 32 random bits scaled by the span (multiply and shift); the draws that
  // would make some values likelier are thrown away.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  uint64_t m = (Next() >> 32) * span;
  if ((m & 0xffffffffu) < span) {
    const uint64_t threshold = ((uint64_t{1} << 32) - span) % span;
    while ((m & 0xffffffffu) < threshold) m = (Next() >> 32) * span;
  }
  return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(m >> 32));
}

float RandomGenerator::RangeFloat(float lo, float hi) {
  if (hi <= lo) return lo;
  // 24 bits, a float's precision, onto [0, 1] with both ends included.
  const float u = static_cast<float>(Next() >> 40) / 16777215.0f;
  // Weighted ends rather than lo + (hi - lo) * u, which overflows for the widest ranges.
  const float v = lo * (1.0f - u) + hi * u;
  return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace flume
