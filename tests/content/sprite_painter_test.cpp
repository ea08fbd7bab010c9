// The sprite painter skips what cannot change a pixel: shapes far from it, and
// the parts of a shape that cannot decide its distance there. None of that may
// change a single byte of what is painted.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/Shapes.h"
#include "content/SpritePainter.h"
#include "content/Sprites.h"

namespace {

using namespace flume;
using namespace flume::sprites;

// Every sprite, and the stand-in for an unknown name, painted the quick way
// and with every shape evaluated in full at every pixel (the painter as it
// was before it skipped anything): the bytes must be the same. A bound that
// is too tight, a union part skipped wrongly or a fill window one pixel short
// shows up here as a differing pixel of the sprite that uses it.
TEST(SpritePainter, SkippingChangesNoPixelOfAnySprite) {
  std::vector<std::string> names = sprites::Names();
  names.push_back("no_such_sprite");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const ImageData quick = sprites::Generate(name);
    ImageData full;
    {
      EveryPixelScope everyPixel;
      full = sprites::Generate(name);
    }
    ASSERT_EQ(quick.width, full.width);
    ASSERT_EQ(quick.height, full.height);
    EXPECT_EQ(quick.border, full.border);
    EXPECT_EQ(quick.known, full.known);
    size_t differing = 0;
    for (size_t i = 0; i < quick.rgba.size(); ++i) differing += quick.rgba[i] != full.rgba[i];
    EXPECT_EQ(differing, 0u);
  }
}

// The promise of At at the level of one shape: exact between the two limits,
// elsewhere on the far side of the limit but never past the distance itself. Each kind of node, nested the ways the
// sprites nest them, against limits like those of soft edges, grown shapes
// and cut-outs (which ask with limits below zero).
TEST(Shapes, AtIsExactBetweenItsLimitsAndOnTheRightSideOutside) {
  std::vector<P> line;
  for (int i = 0; i <= 12; ++i) line.push_back(P(10 + 9 * i, 20 + 60 * std::sin(i * 0.5f) + 40));
  Shape polyline = Segment(line[0], line[1], 3);
  for (size_t i = 1; i + 1 < line.size(); ++i) polyline = Union(polyline, Segment(line[i], line[i + 1], 2 + i));
  const Shape ring = Subtract(RoundRect(P(64, 64), P(50, 40), 20), RoundRect(P(64, 58), P(26, 12), 12));
  const Shape dots = Union(Union(Circle(P(30, 30), 9), Circle(P(60, 30), 9)),
                           Union(Circle(P(90, 30), 9), Circle(P(60, 90), 20)));
  const Shape wave = Field(Bounds::Around(P(-kEverything, 70), P(kEverything, 100)), 1.4f,
                           [](P p) { return std::abs(p.y - (85 + 8 * std::sin(p.x * 0.05f))) - 7; });
  const struct {
    const char* name;
    Shape shape;
  } cases[] = {
      {"union of many segments", polyline},
      {"union grown", Grow(polyline, 10)},
      {"union moved", Offset(dots, P(3, 6))},
      {"cut-out", ring},
      {"cut-out by a union", Subtract(Rect(P(10, 10), P(120, 110), 8), dots)},
      {"a shape taken from a cut-out", Subtract(dots, ring)},
      {"intersection", Intersect(wave, RoundRect(P(64, 64), P(60, 60), 26))},
      {"shrunk polygon", Grow(Polygon({P(64, 8), P(120, 110), P(8, 110)}), -6)},
      {"outline", Outline(Rect(P(16, 16), P(112, 112), 30), 9)},
      {"arc", Arc(P(64, 64), 40, 6, -2.6f, 1.2f)},
      {"union of everything", Union(Union(ring, Grow(dots, 4)), Union(Offset(polyline, P(0, 20)), wave))},
  };
  const struct {
    float below, above;
  } limits[] = {{0.75f, -0.75f}, {3.25f, -3.25f}, {13.5f, -13.5f}, {9.25f, -1}, {-2, -20}, {30, 2},
                {kEverything, -kEverything}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int wrong = 0;
    for (float y = -40; y < 170; y += 1.7f)
      for (float x = -40; x < 170; x += 1.3f) {
        const P p(x, y);
        const float exact = c.shape.Exact(p);
        for (const auto& l : limits) {
          const float got = c.shape.At(p, l.below, l.above);
          // Beyond a limit the answer may be loose, but only towards the
          // limit: the painter skips the pixels around it on its word.
          const bool ok = exact >= l.below   ? got >= l.below && got <= exact + 1e-3f
                          : exact <= l.above ? got <= l.above && got >= exact - 1e-3f
                                             : got == exact;
          if (!ok && ++wrong <= 5)
            ADD_FAILURE() << "at (" << x << ", " << y << ") within (" << l.above << ", " << l.below
                          << "): exact " << exact << ", got " << got;
        }
      }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
