#pragma once
// The engine's random generator; a run can be seeded for replay. The bits come
// from std::mt19937_64, which the standard defines to the bit; the mapping onto
// ranges is our own (the standard distributions are each library's own), the
// one the game has always had with GCC's library, so a seed gives the same run
// with every compiler and standard library.

#include <cstdint>
#include <random>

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
  // The high half of the first draw whose low half is not among those that
  // would make some values likelier.
  [[gnu::noinline]] uint64_t Redraw(uint64_t span, uint64_t high, uint64_t low);

  uint64_t seed_ = 0;
  std::mt19937_64 gen_;
};

namespace Random {
int Range(int minInclusive, int maxExclusive);
float Range(float minInclusive, float maxInclusive);
}  // namespace Random

}  // namespace flume
