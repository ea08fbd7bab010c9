#pragma once
// The canvas the procedural sprites are painted on: shapes filled with a
// colour or a gradient, antialiased, composited with "over" in premultiplied
// floats, and finished as straight-alpha RGBA bytes.
//
// A fill visits only the pixels near the shape's box and evaluates each part
// of the shape only where it can still decide the pixel (Shapes.h); the
// pixels are the same as evaluating the whole shape at every pixel, which
// EveryPixelScope turns back on to check that.

#include <algorithm>
#include <vector>

#include "content/Shapes.h"
#include "platform/Assets.h"

namespace flume::sprites {

struct Rgba {
  float r, g, b, a;
};
inline Rgba C(int r, int g, int b, float a = 1) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }
inline Rgba Mix(Rgba x, Rgba y, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
inline Rgba Shade(Rgba c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }
inline Rgba WithAlpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }
inline constexpr Rgba kWhite{1, 1, 1, 1};

// A colour, or a top-to-bottom gradient between y0 and y1 (Vertical).
struct Paint {
  Paint(Rgba c) : top(c), bottom(c) {}  // NOLINT: a colour is a paint
  Rgba At(float y) const { return gradient ? Mix(top, bottom, (y - y0) / std::max(y1 - y0, 1.0f)) : top; }
  Rgba top, bottom;
  float y0 = 0, y1 = 0;
  bool gradient = false;
};
Paint Vertical(Rgba top, Rgba bottom, float y0, float y1);

class Painter {
 public:
  Painter(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 4, 0.0f) {}
  int w() const { return w_; }
  int h() const { return h_; }

  // Fills the shape with antialiased edges `soft` pixels wide (wider: a blur).
  void Fill(const Shape& shape, const Paint& paint, float soft = 1.0f);

  ImageData Finish(int border = 0, float borderCanvas = 0) const;

 private:
  void Cover(int x, int y, float d, Rgba c, float soft);
  int w_, h_;
  std::vector<float> px_;
};

// While one lives, painters on this thread evaluate every shape in full at
// every pixel: the slow reference the bounded fills must match.
class EveryPixelScope {
 public:
  EveryPixelScope();
  ~EveryPixelScope();
  EveryPixelScope(const EveryPixelScope&) = delete;
  EveryPixelScope& operator=(const EveryPixelScope&) = delete;

 private:
  bool before_;
};

}  // namespace flume::sprites
