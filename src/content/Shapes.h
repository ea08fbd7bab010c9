#pragma once
// Signed distances in pixels (negative inside) for the sprite painter, built
// as a tree of shapes that each know a box they lie in. Outside its box a
// shape is at least as far as the box (measured along the farther axis), so
// the painter can skip whatever is far from a shape without evaluating it.
//
// At(p, below, above) is the distance at p, computed exactly as the plain
// formula would whenever it lies between `above` and `below`; where it is at
// least `below` the answer is only some value at least `below` (often the
// cheaper distance to the box), and where it is at most `above`, some value at
// most `above` (a union stops at the first part that deep inside). A painter
// needs the exact distance only across a shape's soft edge: further out a
// pixel is not touched, further in it is fully covered.

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/Math.h"

namespace flume::sprites {

using P = glm::vec2;
constexpr float kTau = 6.28318530718f;
constexpr float kEverything = std::numeric_limits<float>::infinity();

// An axis-aligned box; infinite sides for shapes without an edge there.
struct Bounds {
  P lo{-kEverything}, hi{kEverything};

  static Bounds Around(P lo, P hi) { return {lo, hi}; }
  Bounds Grown(float by) const { return {lo - P(by), hi + P(by)}; }
  Bounds Shifted(P by) const { return {lo + by, hi + by}; }
  Bounds Hull(const Bounds& o) const { return {glm::min(lo, o.lo), glm::max(hi, o.hi)}; }
  Bounds Overlap(const Bounds& o) const { return {glm::max(lo, o.lo), glm::min(hi, o.hi)}; }
  // How far p lies outside along the farther axis; 0 inside. Never more
  // than the Euclidean distance, so a lower bound of any shape inside.
  float Outside(P p) const {
    const float dx = std::max(std::max(lo.x - p.x, p.x - hi.x), 0.0f);
    const float dy = std::max(std::max(lo.y - p.y, p.y - hi.y), 0.0f);
    return std::max(dx, dy);
  }
};

class Shape {
 public:
  struct Node {
    explicit Node(Bounds b, float s = 1) : bounds(b), slope(s) {}
    virtual ~Node() = default;
    virtual float At(P p, float below, float above) const = 0;
    // The plain formula, every part evaluated: what At must agree with.
    virtual float Exact(P p) const = 0;
    Bounds bounds;
    float slope;
  };

  explicit Shape(std::shared_ptr<const Node> node) : node_(std::move(node)) {}
  float At(P p, float below, float above) const { return node_->At(p, below, above); }
  float Exact(P p) const { return node_->Exact(p); }
  const Bounds& bounds() const { return node_->bounds; }
  float slope() const { return node_->slope; }
  const Node* node() const { return node_.get(); }

 private:
  std::shared_ptr<const Node> node_;
};

Shape RoundRect(P c, P half, float r);
Shape Rect(P lo, P hi, float r = 0);
Shape Circle(P c, float r);
Shape Segment(P a, P b, float halfWidth);
// An arc of a ring: centre, radius, half thickness, from angle a0 to a1
// (radians, y down, clockwise from +x), with round ends.
Shape Arc(P c, float radius, float halfWidth, float a0, float a1);
Shape Polygon(std::vector<P> v);
// A distance given by a formula, inside `bounds` in the sense above, that
// changes by at most `slope` a pixel.
Shape Field(Bounds bounds, float slope, std::function<float(P)> distance);

Shape Union(Shape a, Shape b);
Shape Subtract(Shape a, Shape b);
Shape Intersect(Shape a, Shape b);
Shape Grow(Shape a, float by);
Shape Offset(Shape a, P by);
// A band `halfWidth` either side of a's edge.
Shape Outline(Shape a, float halfWidth);

}  // namespace flume::sprites
