#pragma once
// Mipmap levels made on the CPU. A driver's glGenerateMipmap is a draw of its
// own: a software renderer compiles shaders for it the first time it is
// called (more than 100 ms on one core), so the first frame to upload a
// texture would pay for it. Each level here is the previous one sampled at
// the smaller level's pixel centres with bilinear filtering and 8-bit
// weights, rounded, which is exactly what Mesa's llvmpipe computes, so the
// pictures stay what they were; other drivers filter their own way anyway.

#include <cstdint>
#include <vector>

namespace flume {

struct MipLevel {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // rows in the order of the level above
};

// The next level of an RGBA8 image of width x height (at least 1 x 1, not
// both 1): max(1, size / 2) on each side.
MipLevel HalveRgba(const uint8_t* rgba, int width, int height);

}  // namespace flume
