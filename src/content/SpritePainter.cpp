#include "content/SpritePainter.h"

#include <algorithm>
#include <cmath>

namespace flume::sprites {

namespace {

thread_local bool t_everyPixel = false;

// Pixels whose centre lies further out of the box than this are left alone
// by a fill (see Fill); one more pixel keeps rounding on the safe side.
int FirstPixel(float edge, float reach, int size) {
  return static_cast<int>(std::clamp(std::floor(edge - reach - 0.5f) - 1, 0.0f, static_cast<float>(size)));
}
int EndPixel(float edge, float reach, int size) {
  return static_cast<int>(std::clamp(std::ceil(edge + reach - 0.5f) + 2, 0.0f, static_cast<float>(size)));
}

}  // namespace

Paint Vertical(Rgba top, Rgba bottom, float y0, float y1) {
  Paint p(top);
  p.bottom = bottom;
  p.y0 = y0;
  p.y1 = y1;
  p.gradient = true;
  return p;
}

EveryPixelScope::EveryPixelScope() : before_(t_everyPixel) { t_everyPixel = true; }
EveryPixelScope::~EveryPixelScope() { t_everyPixel = before_; }

void Painter::Fill(const Shape& shape, const Paint& paint, float soft) {
  if (t_everyPixel) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) Cover(x, y, shape.Exact(P(x + 0.5f, y + 0.5f)), paint.At(y + 0.5f), soft);
    return;
  }
  // A pixel is touched only where the distance is under half the edge's
  // width, and fully covered where it is under minus that; with some room
  // for rounding, the exact distance matters only between these two.
  const float below = 0.5f * soft + 0.25f, above = -below;
  // Outside the box the distance is at least how far out the centre lies
  // (less the shapes' own rounding allowance, a quarter pixel).
  const float reach = below + 0.25f;
  const Bounds& b = shape.bounds();
  const int x0 = FirstPixel(b.lo.x, reach, w_), x1 = EndPixel(b.hi.x, reach, w_);
  const int y0 = FirstPixel(b.lo.y, reach, h_), y1 = EndPixel(b.hi.y, reach, h_);
  // The distance changes by at most `slope` from one pixel to the next, so
  // an answer far outside leaves the pixels after it untouched and one deep
  // inside covers them fully, without asking again.
  const float step = shape.slope() * 1.01f;
  for (int y = y0; y < y1; ++y) {
    const Rgba c = paint.At(y + 0.5f);
    for (int x = x0; x < x1;) {
      const float d = shape.At(P(x + 0.5f, y + 0.5f), below, above);
      Cover(x, y, d, c, soft);
      ++x;
      const int left = x1 - x;
      if (d >= below) {
        x += static_cast<int>(std::min((d - below) / step, static_cast<float>(left)));
      } else if (d <= above) {
        const int inside = static_cast<int>(std::min((above - d) / step, static_cast<float>(left)));
        for (int end = x + inside; x < end; ++x) Cover(x, y, above, c, soft);
      }
    }
  }
}

void Painter::Cover(int x, int y, float d, Rgba c, float soft) {
  const float cover = std::clamp(0.5f - d / soft, 0.0f, 1.0f);
  if (cover <= 0) return;
  float* px = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
  const float a = std::clamp(c.a * cover, 0.0f, 1.0f);
  px[0] = c.r * a + px[0] * (1 - a);
  px[1] = c.g * a + px[1] * (1 - a);
  px[2] = c.b * a + px[2] * (1 - a);
  px[3] = a + px[3] * (1 - a);
}

ImageData Painter::Finish(int border, float borderCanvas) const {
  ImageData s;
  s.width = w_;
  s.height = h_;
  s.border = border;
  s.borderCanvas = borderCanvas;
  s.rgba.resize(px_.size());
  for (size_t i = 0; i < px_.size(); i += 4) {
    const float a = px_[i + 3];
    for (int k = 0; k < 3; ++k) {
      const float straight = a > 0 ? px_[i + k] / a : 0.0f;
      s.rgba[i + k] = static_cast<uint8_t>(std::clamp(straight, 0.0f, 1.0f) * 255 + 0.5f);
    }
    s.rgba[i + 3] = static_cast<uint8_t>(std::clamp(a, 0.0f, 1.0f) * 255 + 0.5f);
  }
  return s;
}

}  // namespace flume::sprites
