#include "content/Shapes.h"

#include <cmath>
#include <cstdint>
#include <mutex>

namespace flume::sprites {

namespace {

// What rounding may take off a distance against its box (pixels).
constexpr float kSlack = 0.25f;

// Whether the box alone shows the shape at p to be at least `below`; if so,
// *bound is a lower bound of it at p that is not less than `below`.
bool FarFromBox(const Bounds& b, P p, float below, float* bound) {
  const float out = b.Outside(p);
  if (out <= 0 || out - kSlack < below) return false;
  *bound = out - kSlack;
  return true;
}

template <class F>
struct Leaf final : Shape::Node {
  Leaf(Bounds b, float slope, F f) : Node(b, slope), distance(std::move(f)) {}
  float At(P p, float below, float) const override {
    float bound;
    if (FarFromBox(bounds, p, below, &bound)) return bound;
    return distance(p);
  }
  float Exact(P p) const override { return distance(p); }
  F distance;
};

template <class F>
Shape MakeLeaf(Bounds b, F f, float slope = 1) {
  return Shape(std::make_shared<Leaf<F>>(b, slope, std::move(f)));
}

float Steeper(const Shape& a, const Shape& b) { return std::max(a.slope(), b.slope()); }

// Which parts of a union can matter where: a grid over the union's box, each
// cell listing (in the union's order) the parts that come within kReach of it.
// A query that only needs distances below kReach - kSlack looks at its cell's
// parts alone; any other part is further than that from every point of it.
class PartGrid {
 public:
  static constexpr float kReach = 16;

  void Build(const std::vector<Shape>& parts, const Bounds& hull) {
    const P size = hull.hi - hull.lo;
    if (parts.size() < 4 || !std::isfinite(size.x) || !std::isfinite(size.y)) return;
    lo_ = hull.lo - P(kReach);
    cell_ = std::max({8.0f, (size.x + 2 * kReach) / 128, (size.y + 2 * kReach) / 128});
    cols_ = static_cast<int>((size.x + 2 * kReach) / cell_) + 1;
    rows_ = static_cast<int>((size.y + 2 * kReach) / cell_) + 1;
    first_.assign(static_cast<size_t>(cols_) * rows_ + 1, 0);
    std::vector<std::vector<uint32_t>> cells(static_cast<size_t>(cols_) * rows_);
    for (uint32_t i = 0; i < parts.size(); ++i) {
      // Half a pixel more keeps the rounding of the cells' edges on the safe side.
      const Bounds b = parts[i].bounds().Grown(kReach + 0.5f);
      const int c0 = Clamp((b.lo.x - lo_.x) / cell_, cols_), c1 = Clamp((b.hi.x - lo_.x) / cell_, cols_);
      const int r0 = Clamp((b.lo.y - lo_.y) / cell_, rows_), r1 = Clamp((b.hi.y - lo_.y) / cell_, rows_);
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) cells[static_cast<size_t>(r) * cols_ + c].push_back(i);
    }
    for (size_t k = 0; k < cells.size(); ++k) {
      first_[k + 1] = first_[k] + static_cast<uint32_t>(cells[k].size());
      index_.insert(index_.end(), cells[k].begin(), cells[k].end());
    }
  }
  bool built() const { return cols_ > 0; }
  // The parts that may be nearer than kReach - kSlack to p: [*begin, *end).
  // False for a point off the grid, where none is.
  bool Near(P p, const uint32_t** begin, const uint32_t** end) const {
    const float fx = (p.x - lo_.x) / cell_, fy = (p.y - lo_.y) / cell_;
    if (!(fx >= 0 && fy >= 0 && fx < cols_ && fy < rows_)) return false;
    const size_t k = static_cast<size_t>(fy) * cols_ + static_cast<size_t>(fx);
    *begin = index_.data() + first_[k];
    *end = index_.data() + first_[k + 1];
    return true;
  }

 private:
  static int Clamp(float v, int n) { return static_cast<int>(std::clamp(std::floor(v), 0.0f, n - 1.0f)); }
  P lo_{0};
  float cell_ = 1;
  int cols_ = 0, rows_ = 0;
  std::vector<uint32_t> first_, index_;
};

// The nearest of several shapes; nested unions are flattened into one, and
// each part far from p for what is still to beat is not evaluated.
struct UnionNode final : Shape::Node {
  explicit UnionNode(std::vector<Shape> p) : Node(HullOf(p), SteepestOf(p)), parts(std::move(p)) {}
  static Bounds HullOf(const std::vector<Shape>& parts) {
    Bounds b = parts.front().bounds();
    for (const Shape& s : parts) b = b.Hull(s.bounds());
    return b;
  }
  static float SteepestOf(const std::vector<Shape>& parts) {
    float slope = 0;
    for (const Shape& s : parts) slope = std::max(slope, s.slope());
    return slope;
  }
  float At(P p, float below, float above) const override {
    // Below `cut` only an exact value can come back: the nearest so far. At
    // or above `above` nothing further can change what is asked.
    float nearest = kEverything, cut = below;
    auto visit = [&](const Shape& s) {
      float v;
      if (!FarFromBox(s.bounds(), p, cut, &v)) v = s.At(p, cut, above);
      nearest = std::min(nearest, v);
      cut = std::min(cut, v);
      return nearest <= above;
    };
    // Unions grow a part at a time: only the one that is painted needs a grid.
    std::call_once(gridMade, [this] { grid.Build(parts, bounds); });
    if (grid.built() && below <= PartGrid::kReach - kSlack) {
      // The parts left out are further than this: a lower bound for them.
      constexpr float kLeftOut = PartGrid::kReach - kSlack;
      const uint32_t *begin, *end;
      if (!grid.Near(p, &begin, &end)) return kLeftOut;
      for (const uint32_t* i = begin; i != end; ++i)
        if (visit(parts[*i])) break;
      return std::min(nearest, kLeftOut);
    }
    for (const Shape& s : parts)
      if (visit(s)) break;
    return nearest;
  }
  float Exact(P p) const override {
    float nearest = kEverything;
    for (const Shape& s : parts) nearest = std::min(nearest, s.Exact(p));
    return nearest;
  }
  std::vector<Shape> parts;
  mutable std::once_flag gridMade;
  mutable PartGrid grid;
};

struct SubtractNode final : Shape::Node {
  SubtractNode(Shape a, Shape b) : Node(a.bounds(), Steeper(a, b)), kept(std::move(a)), cut(std::move(b)) {}
  float At(P p, float below, float above) const override {
    const float x = kept.At(p, below, above);
    if (x >= below) return x;
    // Only a cut-out deeper than -x (or than -above, deep inside) changes the
    // answer, and how deep past -below makes no difference.
    return std::max(x, -cut.At(p, -std::max(x, above), -below));
  }
  float Exact(P p) const override { return std::max(kept.Exact(p), -cut.Exact(p)); }
  Shape kept, cut;
};

struct IntersectNode final : Shape::Node {
  IntersectNode(Shape x, Shape y)
      : Node(x.bounds().Overlap(y.bounds()), Steeper(x, y)), a(std::move(x)), b(std::move(y)) {}
  float At(P p, float below, float above) const override {
    const float x = a.At(p, below, above);
    if (x >= below) return x;
    return std::max(x, b.At(p, below, std::max(x, above)));
  }
  float Exact(P p) const override { return std::max(a.Exact(p), b.Exact(p)); }
  Shape a, b;
};

struct GrowNode final : Shape::Node {
  GrowNode(Shape s, float b) : Node(s.bounds().Grown(std::max(b, 0.0f)), s.slope()), a(std::move(s)), by(b) {}
  float At(P p, float below, float above) const override {
    return a.At(p, below + by + kSlack, above + by - kSlack) - by;
  }
  float Exact(P p) const override { return a.Exact(p) - by; }
  Shape a;
  float by;
};

struct OffsetNode final : Shape::Node {
  OffsetNode(Shape s, P b) : Node(s.bounds().Shifted(b), s.slope()), a(std::move(s)), by(b) {}
  float At(P p, float below, float above) const override { return a.At(p - by, below, above); }
  float Exact(P p) const override { return a.Exact(p - by); }
  Shape a;
  P by;
};

struct OutlineNode final : Shape::Node {
  OutlineNode(Shape s, float w)
      : Node(s.bounds().Grown(std::max(w, 0.0f)), s.slope()), a(std::move(s)), halfWidth(w) {}
  float At(P p, float below, float) const override {
    // |a| is needed exactly only under `cut`, that is for a in (-cut, cut); a
    // cut at or below 0 would say nothing of |a|.
    const float cut = below + halfWidth + kSlack;
    if (cut <= 0) return std::abs(a.At(p, kEverything, -kEverything)) - halfWidth;
    return std::abs(a.At(p, cut, -cut)) - halfWidth;
  }
  float Exact(P p) const override { return std::abs(a.Exact(p)) - halfWidth; }
  Shape a;
  float halfWidth;
};

}  // namespace

Shape RoundRect(P c, P half, float r) {
  return MakeLeaf(Bounds::Around(c - half, c + half), [=](P p) {
    const P q = glm::abs(p - c) - half + P(r);
    return glm::length(glm::max(q, P(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
  });
}

Shape Rect(P lo, P hi, float r) { return RoundRect((lo + hi) * 0.5f, (hi - lo) * 0.5f, r); }

Shape Circle(P c, float r) {
  return MakeLeaf(Bounds::Around(c - P(r), c + P(r)), [=](P p) { return glm::length(p - c) - r; });
}

Shape Segment(P a, P b, float halfWidth) {
  const P ba = b - a;
  const float length2 = std::max(glm::dot(ba, ba), 1e-6f);
  return MakeLeaf(Bounds::Around(glm::min(a, b), glm::max(a, b)).Grown(halfWidth), [=](P p) {
    const P pa = p - a;
    const float h = std::clamp(glm::dot(pa, ba) / length2, 0.0f, 1.0f);
    return glm::length(pa - ba * h) - halfWidth;
  });
}

Shape Arc(P c, float radius, float halfWidth, float a0, float a1) {
  const float reach = radius + halfWidth;
  // The round ends' centres, once rather than at every pixel.
  const P e0 = c + radius * P(std::cos(a0), std::sin(a0)), e1 = c + radius * P(std::cos(a1), std::sin(a1));
  return MakeLeaf(Bounds::Around(c - P(reach), c + P(reach)), [=](P p) {
    const P d = p - c;
    float ang = std::atan2(d.y, d.x);
    float best = 1e9f;
    // Inside the angular span: distance to the ring; else to the end caps.
    auto inSpan = [&](float a) {
      float t = a - a0;
      while (t < 0) t += kTau;
      while (t >= kTau) t -= kTau;
      return t <= a1 - a0;
    };
    if (inSpan(ang)) best = std::abs(glm::length(d) - radius) - halfWidth;
    for (const P& e : {e0, e1}) best = std::min(best, glm::length(p - e) - halfWidth);
    return best;
  });
}

Shape Polygon(std::vector<P> v) {
  Bounds b = Bounds::Around(v.front(), v.front());
  for (const P& q : v) b = b.Hull(Bounds::Around(q, q));
  return MakeLeaf(b, [v = std::move(v)](P p) {
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
      const P e = v[j] - v[i], w = p - v[i];
      const P q = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
      d = std::min(d, glm::dot(q, q));
      const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
      if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
  });
}

Shape Field(Bounds bounds, float slope, std::function<float(P)> distance) {
  return MakeLeaf(bounds, std::move(distance), slope);
}

Shape Union(Shape a, Shape b) {
  std::vector<Shape> parts;
  for (const Shape* s : {&a, &b}) {
    if (const auto* u = dynamic_cast<const UnionNode*>(s->node()))
      parts.insert(parts.end(), u->parts.begin(), u->parts.end());
    else
      parts.push_back(*s);
  }
  return Shape(std::make_shared<UnionNode>(std::move(parts)));
}

Shape Subtract(Shape a, Shape b) { return Shape(std::make_shared<SubtractNode>(std::move(a), std::move(b))); }
Shape Intersect(Shape a, Shape b) { return Shape(std::make_shared<IntersectNode>(std::move(a), std::move(b))); }
Shape Grow(Shape a, float by) { return Shape(std::make_shared<GrowNode>(std::move(a), by)); }
Shape Offset(Shape a, P by) { return Shape(std::make_shared<OffsetNode>(std::move(a), by)); }
Shape Outline(Shape a, float halfWidth) { return Shape(std::make_shared<OutlineNode>(std::move(a), halfWidth)); }

}  // namespace flume::sprites
