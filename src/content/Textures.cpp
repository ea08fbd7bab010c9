#include "content/Textures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace flume::textures {

namespace {

constexpr int kSize = 128;
constexpr float kTau = 6.28318530718f;

uint32_t Hash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
float Rand01(int x, int y, uint32_t seed) { return (Hash(x, y, seed) & 0xFFFFFF) / float(0xFFFFFF); }

int Wrap(int v, int period) { return ((v % period) + period) % period; }

// Value noise on a lattice of `cells` cells per side, wrapping at the edges
// (u, v in [0, 1)).
float Noise(float u, float v, int cells, uint32_t seed) {
  const float x = u * cells, y = v * cells;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  auto at = [&](int i, int j) { return Rand01(Wrap(i, cells), Wrap(j, cells), seed); };
  const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Several octaves, each wrapping, normalised to [0, 1].
float Fbm(float u, float v, int cells, int octaves, uint32_t seed) {
  float sum = 0, amp = 1, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * Noise(u, v, cells << o, seed + o * 17);
    norm += amp;
    amp *= 0.5f;
  }
  return sum / norm;
}

struct Rgb {
  float r, g, b;
};
Rgb Mix(Rgb a, Rgb b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb Grey(float v) { return {v, v, v}; }

TextureImage Fill(const std::function<Rgb(float u, float v)>& shade) {
  TextureImage img;
  img.width = img.height = kSize;
  img.rgba.resize(static_cast<size_t>(kSize) * kSize * 4);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const Rgb c = shade((x + 0.5f) / kSize, (y + 0.5f) / kSize);
      uint8_t* p = &img.rgba[(static_cast<size_t>(y) * kSize + x) * 4];
      p[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255 + 0.5f);
      p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255 + 0.5f);
      p[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255 + 0.5f);
      p[3] = 255;
    }
  return img;
}

// Bright ripples and foam streaks running along v (the flow direction).
Rgb Water(float u, float v) {
  const float warp = Fbm(u, v, 4, 3, 11) - 0.5f;
  const float ripple = 0.5f + 0.5f * std::sin(kTau * (3 * v + 2 * warp + std::sin(kTau * u) * 0.15f));
  const float streak = std::pow(std::max(0.0f, std::sin(kTau * (4 * u + 1.5f * warp))), 24.0f);
  const float foam = std::clamp(streak * (0.6f + 0.8f * Noise(u, v, 8, 5)), 0.0f, 1.0f);
  const Rgb base = Mix(Rgb{0.78f, 0.9f, 0.98f}, Rgb{0.92f, 0.98f, 1.0f}, ripple);
  return Mix(base, Rgb{1, 1, 1}, foam);
}

// Cobbles: the nearest of a wrapped grid of jittered seeds gives the stone,
// the gap to the second nearest the mortar.
Rgb Stone(float u, float v) {
  constexpr int kCells = 5;
  float best = 9, second = 9;
  int bestId = 0;
  const float x = u * kCells, y = v * kCells;
  const int cx = static_cast<int>(x), cy = static_cast<int>(y);
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      const int gx = cx + i, gy = cy + j;
      const int wx = Wrap(gx, kCells), wy = Wrap(gy, kCells);
      const float px = gx + 0.2f + 0.6f * Rand01(wx, wy, 3), py = gy + 0.2f + 0.6f * Rand01(wx, wy, 4);
      const float d = std::hypot(px - x, py - y);
      if (d < best) {
        second = best;
        best = d;
        bestId = wy * kCells + wx;
      } else if (d < second) {
        second = d;
      }
    }
  const float edge = std::clamp((second - best) * 6, 0.0f, 1.0f);
  const float tone = 0.82f + 0.14f * Rand01(bestId, 0, 9) + 0.08f * (Fbm(u, v, 8, 2, 21) - 0.5f);
  return Grey(0.62f + (tone - 0.62f) * edge);
}

// Planks across u with grain along v.
Rgb Wood(float u, float v) {
  constexpr int kPlanks = 4;
  const int plank = std::min(kPlanks - 1, static_cast<int>(u * kPlanks));
  const float inPlank = u * kPlanks - plank;
  const float grainWarp = Fbm(u, v, 4, 2, 31 + plank);
  const float grain = 0.5f + 0.5f * std::sin(kTau * (inPlank * 6 + grainWarp * 3 + plank));
  float tone = 0.8f + 0.1f * Rand01(plank, 0, 7) + 0.08f * grain;
  const float seam = std::min(inPlank, 1 - inPlank);
  if (seam < 0.04f) tone *= 0.7f;
  // A knot per plank, wrapping along v.
  const float kv = Rand01(plank, 1, 8);
  float dv = std::abs(v - kv);
  dv = std::min(dv, 1 - dv);
  const float knot = std::hypot((inPlank - 0.5f) * 0.25f, dv);
  if (knot < 0.05f) tone *= 0.8f + 0.2f * knot / 0.05f;
  return Rgb{tone, tone * 0.97f, tone * 0.93f};
}

// The slide's glossy shell: nearly white with faint bands along the flow.
Rgb Slide(float u, float v) {
  const float band = 0.5f + 0.5f * std::cos(kTau * 2 * u);
  const float speck = Fbm(u, v, 8, 2, 41);
  const float stripe = std::abs(std::sin(kTau * 4 * v)) > 0.985f ? 0.06f : 0.0f;
  const float t = 0.9f + 0.06f * band + 0.04f * speck - stripe;
  return Grey(t);
}

Rgb Grass(float u, float v) {
  const float n = Fbm(u, v, 8, 3, 51);
  const float blades = Rand01(static_cast<int>(u * kSize), static_cast<int>(v * kSize), 52);
  const float t = 0.78f + 0.18f * n + 0.06f * (blades - 0.5f);
  return Rgb{t * 0.96f, t, t * 0.92f};
}

Rgb Sand(float u, float v) {
  const float dunes = 0.5f + 0.5f * std::sin(kTau * (2 * v + 0.6f * Fbm(u, v, 4, 2, 61)));
  const float grains = Rand01(static_cast<int>(u * kSize), static_cast<int>(v * kSize), 62);
  return Grey(0.86f + 0.07f * dunes + 0.07f * (grains - 0.5f));
}

Rgb Checker(float u, float v) {
  const bool a = (static_cast<int>(u * 2) + static_cast<int>(v * 2)) % 2 == 0;
  return Grey(a ? 1.0f : 0.72f);
}

// Brushed metal with a faint sheen band.
Rgb Metal(float u, float v) {
  const float brush = Rand01(0, static_cast<int>(v * kSize), 71) * 0.5f +
                      Noise(u, v, 2, 72) * 0.25f + Noise(u, v, 16, 73) * 0.25f;
  const float sheen = 0.5f + 0.5f * std::cos(kTau * u);
  return Grey(0.72f + 0.12f * brush + 0.12f * sheen);
}

struct Entry {
  const char* name;
  Rgb (*shade)(float, float);
};
constexpr std::array<Entry, 8> kEntries{{{"water", Water},
                                         {"stone", Stone},
                                         {"wood", Wood},
                                         {"slide", Slide},
                                         {"grass", Grass},
                                         {"sand", Sand},
                                         {"checker", Checker},
                                         {"metal", Metal}}};

}  // namespace

const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const Entry& e : kEntries) n.emplace_back(e.name);
    return n;
  }();
  return names;
}

bool Known(std::string_view name) {
  return std::any_of(kEntries.begin(), kEntries.end(), [&](const Entry& e) { return name == e.name; });
}

TextureImage Generate(std::string_view name) {
  for (const Entry& e : kEntries)
    if (name == e.name) return Fill(e.shade);
  return {};
}

}  // namespace flume::textures
