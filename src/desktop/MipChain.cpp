#include "desktop/MipChain.h"

#include <algorithm>

namespace flume {

namespace {

// Where a pixel centre of the smaller level falls between two texels of the
// larger one: the texel on its low side and the weight of the next, of 256.
struct Tap {
  int lo, hi, weight;
};

std::vector<Tap> Taps(int from, int to) {
  std::vector<Tap> taps(static_cast<size_t>(to));
  for (int i = 0; i < to; ++i) {
    const float s = (static_cast<float>(i) + 0.5f) * static_cast<float>(from) / static_cast<float>(to) - 0.5f;
    const int lo = std::max(0, static_cast<int>(s));
    const float frac = std::max(0.0f, s - static_cast<float>(lo));
    taps[static_cast<size_t>(i)] = {lo, std::min(lo + 1, from - 1), static_cast<int>(frac * 256 + 0.5f)};
  }
  return taps;
}

int Lerp(int a, int b, int weight) { return a + (((b - a) * weight + 128) >> 8); }

}  // namespace

MipLevel HalveRgba(const uint8_t* rgba, int width, int height) {
  MipLevel out;
  out.width = std::max(1, width / 2);
  out.height = std::max(1, height / 2);
  out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
  const std::vector<Tap> xs = Taps(width, out.width), ys = Taps(height, out.height);
  const auto at = [&](int x, int y, int k) { return static_cast<int>(rgba[(static_cast<size_t>(y) * width + x) * 4 + k]); };
  uint8_t* d = out.rgba.data();
  for (const Tap& ty : ys)
    for (const Tap& tx : xs)
      for (int k = 0; k < 4; ++k) {
        const int top = Lerp(at(tx.lo, ty.lo, k), at(tx.hi, ty.lo, k), tx.weight);
        const int bottom = Lerp(at(tx.lo, ty.hi, k), at(tx.hi, ty.hi, k), tx.weight);
        *d++ = static_cast<uint8_t>(Lerp(top, bottom, ty.weight));
      }
  return out;
}

}  // namespace flume
