#pragma once
// The engine's random generator; a run can be seeded for replay.

#include <cstdint>
#include <random>

namespace flume {

class RandomGenerator {
 public:
  explicit RandomGenerator(uint64_t seed = 0) { Seed(seed); }
  void Seed(uint64_t seed) {
    seed_ = seed;
    gen_.seed(seed);
  }
  uint64_t seed() const { return seed_; }
  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Uniform float in [minInclusive, maxInclusive].
  float RangeFloat(float minInclusive, float maxInclusive);

 private:
  uint64_t seed_ = 0;
  std::mt19937_64 gen_;
};

namespace Random {
int Range(int minInclusive, int maxExclusive);
float Range(float minInclusive, float maxInclusive);
}  // namespace Random

}  // namespace flume
