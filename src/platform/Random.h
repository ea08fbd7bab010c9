#pragma once
// The engine's random generator; a run can be seeded for replay. The bits and
// their mapping onto ranges are our own (xoshiro256**, seeded by splitmix64),
// so a seed gives the same run with every compiler and standard library; the
// standard distributions are each library's own.

#include <cstdint>

namespace flume {

class RandomGenerator {
 public:
  explicit RandomGenerator(uint64_t seed = 0) { Seed(seed); }
  void Seed(uint64_t seed);
  uint64_t seed() const { return seed_; }
  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Uniform float in [minInclusive, maxInclusive].
  float RangeFloat(float minInclusive, float maxInclusive);
  // The next 64 random bits.
  uint64_t Next();

 private:
  uint64_t seed_ = 0;
  uint64_t state_[4] = {};
};

namespace Random {
int Range(int minInclusive, int maxExclusive);
float Range(float minInclusive, float maxInclusive);
}  // namespace Random

}  // namespace flume
