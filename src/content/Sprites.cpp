#include "content/Sprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "content/Shapes.h"
#include "content/SpritePainter.h"

namespace flume::sprites {

namespace {

std::vector<P> StarPoints(P c, float outer, float inner, int points, float rot = -kTau / 4) {
  std::vector<P> v;
  for (int i = 0; i < points * 2; ++i) {
    const float a = rot + i * kTau / (points * 2);
    const float r = i % 2 == 0 ? outer : inner;
    v.push_back(c + r * P(std::cos(a), std::sin(a)));
  }
  return v;
}

// ---- shared parts ----

// A glossy rounded slab: a darker lip under the face, a light band on top.
void Slab(Painter& pt, P lo, P hi, float r, Rgba face, float lip) {
  pt.Fill(Offset(Rect(lo, hi, r), P(0, 3)), C(0, 0, 0, 0.22f), 4);
  pt.Fill(Rect(lo, hi, r), Shade(face, 0.72f));
  const P faceHi(hi.x, hi.y - lip);
  pt.Fill(Rect(lo, faceHi, r), Vertical(Mix(face, kWhite, 0.25f), face, lo.y, faceHi.y));
  const float bandH = (faceHi.y - lo.y) * 0.42f;
  pt.Fill(Rect(lo + P(r * 0.45f, 5), P(hi.x - r * 0.45f, lo.y + 5 + bandH), r * 0.6f),
          WithAlpha(kWhite, 0.22f));
}

// A round badge: a disc with a darker rim and a light top.
void Disc(Painter& pt, P c, float r, Rgba face) {
  pt.Fill(Circle(c + P(0, 3), r), C(0, 0, 0, 0.25f), 4);
  pt.Fill(Circle(c, r), Shade(face, 0.7f));
  pt.Fill(Circle(c - P(0, 3), r - 6), Vertical(Mix(face, kWhite, 0.3f), face, c.y - r, c.y + r));
  pt.Fill(Circle(c - P(0, r * 0.35f), r * 0.6f), WithAlpha(kWhite, 0.12f));
}

// A white glyph with a soft dark edge so it reads on light and dark alike.
void Glyph(Painter& pt, const Shape& shape, Rgba color = kWhite) {
  pt.Fill(Offset(shape, P(0, 2)), C(0, 0, 0, 0.28f), 3);
  pt.Fill(shape, color);
}

Shape Speaker(P c, float s) {
  return Polygon({c + s * P(-0.42f, -0.15f), c + s * P(-0.22f, -0.15f), c + s * P(0.02f, -0.38f),
                  c + s * P(0.02f, 0.38f), c + s * P(-0.22f, 0.15f), c + s * P(-0.42f, 0.15f)});
}

// ---- the sprites ----

// Everything below the line y = top (y grows downwards), for the ground of a
// landscape whose edge lies under that line.
Bounds Below(float top) { return Bounds::Around(P(-kEverything, top), P(kEverything)); }

// How fast y - a sin(f x) changes a pixel moved: at most sqrt(1 + (a f)^2).
float Slope(float amplitudeTimesFrequency) { return 1 + std::abs(amplitudeTimesFrequency); }

// A wavy horizontal band: |y - (centre + amp sin(freq x))| < halfWidth.
Shape WaveBand(float centre, float amp, float freq, float halfWidth) {
  const float reach = amp + halfWidth;
  return Field(Bounds::Around(P(-kEverything, centre - reach), P(kEverything, centre + reach)), Slope(amp * freq),
               [=](P p) { return std::abs(p.y - (centre + amp * std::sin(p.x * freq))) - halfWidth; });
}

SpriteImage White() {
  Painter pt(4, 4);
  pt.Fill(Rect(P(-1), P(5)), kWhite);
  return pt.Finish();
}

SpriteImage Panel(bool dark) {
  Painter pt(128, 128);
  if (dark) {
    pt.Fill(Rect(P(4, 6), P(124, 126), 40), C(0, 0, 0, 0.3f), 5);
    pt.Fill(Rect(P(4, 2), P(124, 122), 40), C(18, 34, 66, 0.9f));
    pt.Fill(Rect(P(9, 7), P(119, 117), 35), Vertical(C(40, 70, 120, 0.9f), C(24, 44, 84, 0.9f), 7, 117));
  } else {
    // A bright blue card with a white rim: white and yellow labels read on it.
    pt.Fill(Rect(P(4, 6), P(124, 126), 40), C(0, 0, 0, 0.25f), 5);
    pt.Fill(Rect(P(4, 2), P(124, 122), 40), C(255, 255, 255));
    pt.Fill(Rect(P(11, 9), P(117, 115), 33), Vertical(C(92, 176, 252), C(46, 112, 214), 9, 115));
    pt.Fill(Rect(P(16, 12), P(112, 40), 24), WithAlpha(kWhite, 0.12f));
  }
  return pt.Finish(48, 48);
}

SpriteImage Button(Rgba face) {
  Painter pt(128, 128);
  Slab(pt, P(4, 4), P(124, 122), 36, face, 10);
  return pt.Finish(48, 48);
}

// The keyboard focus: a bright rim with a soft glow, nine-sliced round any button.
SpriteImage FocusRing() {
  Painter pt(128, 128);
  const Shape box = Rect(P(16, 16), P(112, 112), 30);
  pt.Fill(Outline(box, 9), C(40, 20, 0, 0.45f), 10);  // a dark halo: reads on light panels
  pt.Fill(Outline(box, 7), C(255, 196, 0));
  pt.Fill(Outline(box, 2), C(255, 248, 200));
  return pt.Finish(52, 52);
}

SpriteImage RoundButton() {
  Painter pt(128, 128);
  Disc(pt, P(64, 62), 58, C(248, 250, 255));
  return pt.Finish();
}

SpriteImage Icon(Rgba disc, const Shape& glyph) {
  Painter pt(128, 128);
  Disc(pt, P(64, 62), 58, disc);
  Glyph(pt, glyph);
  return pt.Finish();
}

SpriteImage Star() {
  Painter pt(128, 128);
  const Shape star = Polygon(StarPoints(P(64, 68), 58, 25, 5));
  pt.Fill(Offset(star, P(0, 3)), C(0, 0, 0, 0.25f), 4);
  pt.Fill(Grow(star, 0), C(230, 140, 20));
  pt.Fill(Grow(star, -6), Vertical(C(255, 238, 120), C(255, 190, 30), 10, 120));
  return pt.Finish();
}

SpriteImage Coin() {
  Painter pt(128, 128);
  const P c(64, 64);
  pt.Fill(Circle(c + P(0, 3), 58), C(0, 0, 0, 0.22f), 4);
  pt.Fill(Circle(c, 58), C(214, 140, 20));
  pt.Fill(Circle(c, 52), Vertical(C(255, 232, 110), C(250, 186, 30), 12, 116));
  pt.Fill(Circle(c, 38), C(230, 160, 24));
  pt.Fill(Circle(c, 34), Vertical(C(255, 222, 90), C(255, 200, 50), 30, 98));
  pt.Fill(Rect(P(58, 40), P(70, 88), 5), C(230, 160, 24));
  pt.Fill(Arc(c, 46, 4, -2.6f, -1.5f), WithAlpha(kWhite, 0.7f));
  return pt.Finish();
}

SpriteImage NewBest() {
  Painter pt(128, 128);
  const P c(64, 58);
  pt.Fill(Polygon({P(40, 70), P(56, 76), P(46, 124), P(36, 112), P(24, 116)}), C(200, 40, 50));
  pt.Fill(Polygon({P(88, 70), P(72, 76), P(82, 124), P(92, 112), P(104, 116)}), C(200, 40, 50));
  const Shape burst = Polygon(StarPoints(c, 54, 44, 14));
  pt.Fill(Offset(burst, P(0, 3)), C(0, 0, 0, 0.25f), 4);
  pt.Fill(burst, C(255, 196, 30));
  pt.Fill(Circle(c, 36), C(240, 70, 70));
  Glyph(pt, Polygon(StarPoints(c, 26, 11, 5)));
  return pt.Finish();
}

Shape Bolt(P c, float s) {
  return Polygon({c + s * P(0.08f, -0.5f), c + s * P(-0.3f, 0.08f), c + s * P(-0.02f, 0.08f),
                  c + s * P(-0.12f, 0.5f), c + s * P(0.3f, -0.1f), c + s * P(0.02f, -0.1f)});
}
Shape Magnet(P c, float s) {
  const Shape u = Arc(c + s * P(0, 0.02f), s * 0.26f, s * 0.11f, 0, kTau / 2);
  const Shape arms = Union(Rect(c + s * P(-0.37f, -0.4f), c + s * P(-0.15f, 0.04f)),
                         Rect(c + s * P(0.15f, -0.4f), c + s * P(0.37f, 0.04f)));
  return Union(u, arms);
}
Shape ShieldShape(P c, float s) {
  return Polygon({c + s * P(0, -0.45f), c + s * P(0.36f, -0.3f), c + s * P(0.33f, 0.08f),
                  c + s * P(0, 0.46f), c + s * P(-0.33f, 0.08f), c + s * P(-0.36f, -0.3f)});
}

SpriteImage Timer(int which) {
  const P c(64, 62);
  const float s = 100;
  switch (which) {
    case 0:
      return Icon(C(255, 170, 20), Bolt(c, s));
    case 1: {
      Painter pt(128, 128);
      Disc(pt, c, 58, C(230, 60, 70));
      Glyph(pt, Magnet(c, s));
      pt.Fill(Rect(c + s * P(-0.37f, -0.4f), c + s * P(-0.15f, -0.26f)), C(200, 210, 225));
      pt.Fill(Rect(c + s * P(0.15f, -0.4f), c + s * P(0.37f, -0.26f)), C(200, 210, 225));
      return pt.Finish();
    }
    default: {
      Painter pt(128, 128);
      Disc(pt, c, 58, C(50, 140, 240));
      Glyph(pt, ShieldShape(c, s));
      pt.Fill(ShieldShape(c, s * 0.62f), C(120, 200, 255));
      return pt.Finish();
    }
  }
}

SpriteImage Bar(bool track) {
  Painter pt(64, 32);
  if (track) {
    pt.Fill(Rect(P(1, 1), P(63, 31), 14), C(30, 50, 90, 0.85f));
    pt.Fill(Rect(P(4, 4), P(60, 28), 11), C(12, 24, 50, 0.9f));
  } else {
    pt.Fill(Rect(P(1, 1), P(63, 31), 14), Vertical(C(255, 255, 255), C(225, 225, 225), 1, 31));
    pt.Fill(Rect(P(8, 4), P(56, 12), 4), WithAlpha(kWhite, 0.5f));
  }
  return pt.Finish(15, 22);
}

// A pointing hand made of rounded pieces, fingertip at `tip`.
void Hand(Painter& pt, P tip, float s) {
  const Rgba skin = C(255, 226, 200), edge = C(120, 80, 60);
  auto hand = Union(Union(Segment(tip, tip + s * P(0, 0.5f), s * 0.1f),
                          Rect(tip + s * P(-0.14f, 0.32f), tip + s * P(0.34f, 0.8f), s * 0.12f)),
                    Segment(tip + s * P(0.1f, 0.36f), tip + s * P(0.36f, 0.46f), s * 0.09f));
  pt.Fill(Grow(hand, 3), edge);
  pt.Fill(hand, skin);
}

Shape Arrow(P from, P to, float w) {
  const P d = glm::normalize(to - from), n(-d.y, d.x);
  const P base = to - d * (w * 3.2f);
  return Union(Segment(from, base, w),
               Polygon({to, base + n * (w * 2.4f), base - n * (w * 2.4f)}));
}

SpriteImage HelpSwipe() {
  Painter pt(256, 256);
  pt.Fill(Circle(P(128, 128), 118), C(255, 255, 255, 0.25f));
  Glyph(pt, Arrow(P(96, 70), P(18, 70), 9), C(255, 214, 40));
  Glyph(pt, Arrow(P(160, 70), P(238, 70), 9), C(255, 214, 40));
  Glyph(pt, Arrow(P(128, 112), P(128, 200), 8), C(120, 220, 255));
  Hand(pt, P(118, 96), 170);
  return pt.Finish();
}

void SmallCoin(Painter& pt, P c, float r) {
  pt.Fill(Circle(c, r), C(214, 140, 20));
  pt.Fill(Circle(c, r * 0.86f), C(255, 214, 70));
  pt.Fill(Circle(c, r * 0.55f), C(240, 180, 40));
}

SpriteImage HelpCoins() {
  Painter pt(256, 256);
  pt.Fill(Circle(P(128, 128), 118), C(255, 255, 255, 0.25f));
  for (int i = 0; i < 3; ++i) SmallCoin(pt, P(58 + 70 * i, 92 - 10 * i), 30);
  Glyph(pt, Arrow(P(128, 220), P(128, 142), 9), C(120, 230, 120));
  pt.Fill(Polygon(StarPoints(P(210, 150), 20, 7, 4, 0)), kWhite);
  pt.Fill(Polygon(StarPoints(P(44, 160), 14, 5, 4, 0)), kWhite);
  return pt.Finish();
}

SpriteImage HelpPowerups() {
  Painter pt(256, 256);
  pt.Fill(Circle(P(128, 128), 118), C(255, 255, 255, 0.25f));
  const P cs[3] = {P(60, 140), P(128, 96), P(196, 140)};
  Disc(pt, cs[0], 40, C(255, 170, 20));
  Glyph(pt, Bolt(cs[0], 70));
  Disc(pt, cs[1], 40, C(230, 60, 70));
  Glyph(pt, Magnet(cs[1], 70));
  Disc(pt, cs[2], 40, C(50, 140, 240));
  Glyph(pt, ShieldShape(cs[2], 70));
  return pt.Finish();
}

// The selection cards show the same four riders as the 3D models: a kid in a
// cap, a swimmer, a robot and a bear, in their models' colours.
enum class RiderStyle { Kid, Swimmer, Robot, Bear };
struct RiderLook {
  RiderStyle style;
  Rgba tube, shirt, hair, skin;
};

// Paints rider `n` in its tube onto a 256 x 256 painter.
void PaintRider(Painter& pt, int n) {
  static const RiderLook looks[4] = {
      {RiderStyle::Kid, C(255, 212, 50), C(250, 84, 70), C(40, 120, 235), C(255, 206, 164)},
      {RiderStyle::Swimmer, C(70, 215, 200), C(255, 105, 175), C(70, 42, 30), C(238, 186, 146)},
      {RiderStyle::Robot, C(255, 140, 40), C(160, 172, 192), C(60, 240, 255), C(190, 200, 216)},
      {RiderStyle::Bear, C(150, 230, 60), C(156, 104, 62), C(226, 186, 136), C(156, 104, 62)}};
  const RiderLook& k = looks[std::clamp(n - 1, 0, 3)];
  const P c(128, 176);
  // The tube: an ellipse ring seen from the front and a little above.
  auto ring = [&](float grow) {
    return Subtract(Grow(RoundRect(c, P(104, 52), 52), grow), Grow(RoundRect(c - P(0, 6), P(54, 18), 18), -grow));
  };
  pt.Fill(Offset(ring(0), P(0, 5)), C(0, 0, 0, 0.25f), 5);
  pt.Fill(ring(0), Shade(k.tube, 0.75f));
  pt.Fill(Offset(ring(-5), P(0, -3)), Vertical(Mix(k.tube, kWhite, 0.35f), k.tube, 120, 230));
  // The body rising out of the tube.
  const bool robot = k.style == RiderStyle::Robot;
  const Shape torso = Rect(P(84, 96), P(172, 186), robot ? 14.0f : 36.0f);
  pt.Fill(Grow(torso, 3), Shade(k.shirt, 0.6f));
  pt.Fill(torso, Vertical(Mix(k.shirt, kWhite, 0.2f), k.shirt, 96, 186));
  if (k.style == RiderStyle::Kid) pt.Fill(Rect(P(86, 128), P(170, 142)), kWhite);  // shirt stripe
  if (robot) pt.Fill(Circle(P(128, 140), 12), k.hair);                               // chest light
  const Rgba armColour = robot ? Shade(k.skin, 0.85f) : k.skin;
  const Shape arms = Union(Segment(P(92, 120), P(56, 164), 14), Segment(P(164, 120), P(200, 164), 14));
  pt.Fill(Grow(arms, 3), Shade(armColour, 0.6f));
  pt.Fill(arms, armColour);
  // The front of the tube over the body's lower half.
  const Shape front = Subtract(ring(0), Rect(P(0, 0), P(256, 176)));
  pt.Fill(front, Vertical(k.tube, Shade(k.tube, 0.85f), 176, 230));
  // The head.
  const P h(128, 70);
  const Rgba dark = C(40, 40, 50);
  switch (k.style) {
    case RiderStyle::Robot: {
      pt.Fill(Segment(h - P(0, 40), h - P(0, 58), 3), Shade(k.skin, 0.6f));  // antenna
      pt.Fill(Circle(h - P(0, 60), 8), k.hair);
      const Shape head = RoundRect(h, P(42, 38), 12);
      pt.Fill(Grow(head, 3), Shade(k.skin, 0.6f));
      pt.Fill(head, Vertical(Mix(k.skin, kWhite, 0.3f), k.skin, 32, 108));
      pt.Fill(RoundRect(h + P(0, -2), P(32, 12), 10), dark);  // visor
      pt.Fill(Circle(h + P(-14, -2), 6), k.hair);
      pt.Fill(Circle(h + P(14, -2), 6), k.hair);
      pt.Fill(Rect(h + P(-14, 20), h + P(14, 24), 2), Shade(k.skin, 0.5f));  // mouth grille
      break;
    }
    case RiderStyle::Bear: {
      for (float side : {-1.0f, 1.0f}) {
        pt.Fill(Circle(h + P(30 * side, -30), 16), Shade(k.shirt, 0.6f));
        pt.Fill(Circle(h + P(30 * side, -30), 13), k.shirt);
        pt.Fill(Circle(h + P(30 * side, -30), 7), k.hair);
      }
      pt.Fill(Circle(h, 44), Shade(k.shirt, 0.6f));
      pt.Fill(Circle(h, 41), k.shirt);
      pt.Fill(Circle(h + P(0, 16), 18), k.hair);  // muzzle
      pt.Fill(RoundRect(h + P(0, 9), P(7, 5), 5), dark);  // nose
      pt.Fill(Circle(h + P(-16, -6), 5), dark);
      pt.Fill(Circle(h + P(16, -6), 5), dark);
      pt.Fill(Arc(h + P(0, 16), 8, 2.5f, 0.6f, kTau / 2 - 0.6f), dark);
      break;
    }
    case RiderStyle::Kid:
    case RiderStyle::Swimmer: {
      pt.Fill(Circle(h, 44), Shade(k.skin, 0.6f));
      pt.Fill(Circle(h, 41), k.skin);
      if (k.style == RiderStyle::Kid) {
        // A cap with its brim to the side.
        pt.Fill(Subtract(Circle(h - P(0, 8), 43), Rect(P(0, h.y - 12), P(256, 256))), k.hair);
        pt.Fill(RoundRect(h + P(30, -14), P(30, 6), 6), Shade(k.hair, 0.8f));
      } else {
        pt.Fill(Subtract(Circle(h - P(0, 6), 44), Circle(h + P(0, 22), 44)), k.hair);
        pt.Fill(Circle(h + P(0, -44), 12), k.hair);  // a bun
      }
      pt.Fill(Circle(h + P(-15, 2), 6), dark);
      pt.Fill(Circle(h + P(15, 2), 6), dark);
      pt.Fill(Arc(h + P(0, 8), 16, 3.5f, 0.5f, kTau / 2 - 0.5f), C(150, 60, 60));
      break;
    }
  }
}

SpriteImage Rider(int n) {
  Painter pt(256, 256);
  PaintRider(pt, n);
  return pt.Finish();
}

// The application's icon: the first rider on a rounded tile of pool water.
SpriteImage AppIcon() {
  Painter pt(256, 256);
  const Shape tile = RoundRect(P(128, 128), P(120, 120), 52);
  pt.Fill(tile, Vertical(C(90, 210, 255), C(20, 110, 210), 8, 248));
  const Shape wave = WaveBand(200, 10, 0.05f, 12);
  pt.Fill(Intersect(wave, tile), WithAlpha(kWhite, 0.35f));
  PaintRider(pt, 1);
  return pt.Finish();
}

struct MenuLook {
  Rgba skyTop, skyBottom, sun, hillFar, hillNear, slide, water;
};

SpriteImage MenuBackground(int n) {
  static const MenuLook looks[3] = {
      {C(70, 160, 240), C(190, 230, 255), C(255, 240, 150), C(120, 190, 230), C(90, 190, 100),
       C(255, 255, 255), C(80, 190, 255)},
      {C(250, 120, 90), C(255, 210, 140), C(255, 250, 200), C(200, 120, 150), C(120, 110, 170),
       C(255, 240, 230), C(250, 170, 160)},
      {C(40, 190, 200), C(200, 250, 230), C(255, 255, 210), C(90, 200, 170), C(40, 170, 110),
       C(255, 250, 240), C(60, 220, 230)}};
  const MenuLook& k = looks[std::clamp(n - 1, 0, 2)];
  constexpr int W = 270, H = 480;
  Painter pt(W, H);
  pt.Fill(Rect(P(-2), P(W + 2, H + 2)), Vertical(k.skyTop, k.skyBottom, 0, H * 0.6f));
  pt.Fill(Circle(P(200, 90), 46), WithAlpha(k.sun, 0.35f), 18);
  pt.Fill(Circle(P(200, 90), 30), k.sun);
  // Clouds.
  for (int i = 0; i < 3; ++i) {
    const P c(50.0f + 95 * i, 60.0f + 45 * (i % 2));
    pt.Fill(Union(Union(Circle(c, 14), Circle(c + P(16, -6), 18)), Circle(c + P(34, 0), 13)),
            C(255, 255, 255, 0.85f));
  }
  // Inside (negative) below the hill line; y grows downwards.
  auto hills = [&](float base, float amp, float freq, float phase) {
    return Field(Below(base - amp), Slope(amp * freq),
                 [=](P p) { return (base - amp * std::sin(p.x * freq + phase)) - p.y; });
  };
  pt.Fill(hills(270, 26, 0.025f, 1.0f), k.hillFar);
  pt.Fill(hills(330, 30, 0.018f, 2.5f), k.hillNear);
  // A winding slide from the top left to the front.
  std::vector<P> pts;
  for (int i = 0; i <= 24; ++i) {
    const float t = i / 24.0f;
    pts.push_back(P(40 + 200 * t + 50 * std::sin(t * 7), 170 + 330 * t));
  }
  Shape slide = Segment(pts[0], pts[1], 6);
  Shape water = Segment(pts[0], pts[1], 4);
  for (size_t i = 1; i + 1 < pts.size(); ++i) {
    const float w = 6 + 26 * (i / 24.0f);
    slide = Union(slide, Segment(pts[i], pts[i + 1], w));
    water = Union(water, Segment(pts[i], pts[i + 1], w * 0.62f));
  }
  pt.Fill(Offset(slide, P(0, 6)), C(0, 0, 0, 0.2f), 5);
  pt.Fill(slide, k.slide);
  pt.Fill(water, k.water);
  // The pool at the bottom.
  pt.Fill(Field(Below(430 - 6), Slope(6 * 0.06f), [](P p) { return 430 + 6 * std::sin(p.x * 0.06f) - p.y; }),
          Vertical(k.water, Shade(k.water, 0.75f), 420, H));
  return pt.Finish();
}

// Thick stroke letters for the title and the advert placeholder.
Shape Letter(char ch, P o, float s, float w) {
  auto seg = [&](float x0, float y0, float x1, float y1) {
    return Segment(o + s * P(x0, y0), o + s * P(x1, y1), w);
  };
  switch (ch) {
    case 'F':
      return Union(Union(seg(0, 0, 0, 1), seg(0, 0, 0.6f, 0)), seg(0, 0.48f, 0.48f, 0.48f));
    case 'L':
      return Union(seg(0, 0, 0, 1), seg(0, 1, 0.58f, 1));
    case 'U':
      return Union(Union(seg(0, 0, 0, 0.68f), seg(0.64f, 0, 0.64f, 0.68f)),
                   Arc(o + s * P(0.32f, 0.68f), s * 0.32f, w, 0, kTau / 2));
    case 'M':
      return Union(Union(seg(0, 1, 0, 0), seg(0, 0, 0.38f, 0.62f)),
                   Union(seg(0.38f, 0.62f, 0.76f, 0), seg(0.76f, 0, 0.76f, 1)));
    case 'E':
      return Union(Union(seg(0, 0, 0, 1), seg(0, 0, 0.58f, 0)),
                   Union(seg(0, 0.5f, 0.5f, 0.5f), seg(0, 1, 0.58f, 1)));
    case 'A':
      return Union(Union(seg(0, 1, 0.34f, 0), seg(0.34f, 0, 0.68f, 1)), seg(0.14f, 0.62f, 0.54f, 0.62f));
    case 'D':
      return Union(Union(seg(0, 0, 0, 1), seg(0, 0, 0.2f, 0)),
                   Union(seg(0, 1, 0.2f, 1), Arc(o + s * P(0.2f, 0.5f), s * 0.5f, w, -kTau / 4, kTau / 4)));
    default:
      return Circle(o, 0);
  }
}

Shape Word(const std::string& text, P o, float s, float w, float advance) {
  if (text.empty()) return Circle(P(-1000), 0);  // nothing near the canvas
  Shape all = Letter(text[0], o + P(0, 0), s, w);
  float x = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    x += advance * s;
    all = Union(all, Letter(text[i], o + P(x, 0), s, w));
  }
  return all;
}

SpriteImage Title() {
  Painter pt(512, 192);
  const Shape word = Word("FLUME", P(46, 38), 104, 13, 0.88f);
  // A wave under the word.
  const Shape waveBand = Intersect(WaveBand(160, 8, 0.045f, 9),
                                  Field(Bounds::Around(P(36, -kEverything), P(476, kEverything)), 1,
                                        [](P p) { return std::abs(p.x - 256) - 220; }));
  pt.Fill(Offset(Grow(word, 10), P(0, 6)), C(0, 0, 0, 0.25f), 6);
  pt.Fill(Grow(word, 10), C(20, 70, 160));
  pt.Fill(Grow(waveBand, 6), C(20, 70, 160));
  pt.Fill(waveBand, C(80, 200, 255));
  pt.Fill(word, Vertical(C(255, 255, 255), C(190, 230, 255), 38, 142));
  return pt.Finish();
}

// A plain card with a small "AD" tag in its top-left corner (kept out of the
// stretching middle, so banners and full-screen adverts alike look right).
SpriteImage AdPlaceholder() {
  Painter pt(128, 128);
  pt.Fill(Rect(P(2), P(126), 16), C(190, 196, 208));
  pt.Fill(Rect(P(6), P(122), 12), Vertical(C(242, 244, 248), C(226, 230, 238), 6, 122));
  pt.Fill(Rect(P(10, 10), P(52, 34), 6), C(120, 130, 150));
  pt.Fill(Word("AD", P(18, 14), 16, 2.2f, 1.1f), kWhite);
  return pt.Finish(56, 56);
}

SpriteImage Fallback() {
  Painter pt(64, 64);
  pt.Fill(Rect(P(1), P(63), 16), kWhite);
  SpriteImage s = pt.Finish(20, 20);
  s.known = false;
  return s;
}

// ---- glyph shapes of the icons (in a 128 x 128 box, centre (64, 62)) ----

const P kC(64, 62);

Shape PauseGlyph() {
  return Union(Rect(P(44, 36), P(58, 88), 5), Rect(P(70, 36), P(84, 88), 5));
}
Shape PlayGlyph() { return Grow(Polygon({P(50, 36), P(90, 62), P(50, 88)}), 3); }
Shape RestartGlyph() {
  const float a0 = -kTau * 0.18f, a1 = kTau * 0.62f;
  const P tip = kC + 26.0f * P(std::cos(a0), std::sin(a0));
  return Union(Arc(kC, 24, 7, a0 + 0.5f, a1 + a0 + 0.3f),
               Polygon({tip + P(-14, -16), tip + P(16, -8), tip + P(-2, 18)}));
}
Shape HomeGlyph() {
  const Shape roof = Polygon({P(64, 28), P(100, 60), P(28, 60)});
  const Shape body = Rect(P(38, 56), P(90, 94), 3);
  return Subtract(Union(roof, body), Rect(P(56, 70), P(72, 95), 3));
}
Shape PersonGlyph() {
  return Union(Circle(P(64, 46), 15),
               Subtract(Circle(P(64, 104), 34), Rect(P(0, 92), P(128, 128))));
}
Shape SoundOnGlyph() {
  return Union(Union(Speaker(kC, 100), Arc(kC + P(2, 0), 16, 4, -0.9f, 0.9f)),
               Arc(kC + P(2, 0), 30, 4, -0.9f, 0.9f));
}
Shape SoundOffGlyph() {
  return Union(Speaker(kC + P(-6, 0), 100),
               Union(Segment(P(72, 48), P(96, 76), 5), Segment(P(96, 48), P(72, 76), 5)));
}
Shape HeartGlyph() {
  return Union(Union(Circle(P(51, 52), 15), Circle(P(77, 52), 15)),
               Polygon({P(37, 58), P(91, 58), P(64, 92)}));
}
Shape DotsGlyph() {
  return Union(Union(Circle(P(40, 62), 9), Circle(P(64, 62), 9)), Circle(P(88, 62), 9));
}
Shape PodiumGlyph() {
  return Union(Union(Rect(P(34, 62), P(54, 92), 3), Rect(P(54, 40), P(74, 92), 3)),
               Rect(P(74, 72), P(94, 92), 3));
}
Shape CarGlyph() {
  const Shape body = Union(Rect(P(28, 58), P(100, 80), 8), Rect(P(44, 40), P(84, 62), 10));
  const Shape wheels = Union(Circle(P(46, 82), 11), Circle(P(82, 82), 11));
  return Union(Subtract(body, Grow(wheels, 4)), wheels);
}
Shape BackGlyph() { return Arrow(P(92, 62), P(32, 62), 8); }
Shape CloseGlyph() {
  return Union(Segment(P(44, 42), P(84, 82), 8), Segment(P(84, 42), P(44, 82), 8));
}

struct Entry {
  const char* name;
  std::function<SpriteImage()> make;
};

const std::vector<Entry>& Entries() {
  static const std::vector<Entry> entries = {
      {"white", White},
      {"panel", [] { return Panel(false); }},
      {"panel_dark", [] { return Panel(true); }},
      {"focus_ring", FocusRing},
      {"button", [] { return Button(C(248, 250, 255)); }},
      {"button_green", [] { return Button(C(76, 200, 80)); }},
      {"button_red", [] { return Button(C(236, 72, 72)); }},
      {"button_blue", [] { return Button(C(52, 142, 240)); }},
      {"button_yellow", [] { return Button(C(255, 196, 30)); }},
      {"button_round", RoundButton},
      {"icon_pause", [] { return Icon(C(52, 142, 240), PauseGlyph()); }},
      {"icon_play", [] { return Icon(C(76, 200, 80), PlayGlyph()); }},
      {"icon_restart", [] { return Icon(C(255, 150, 30), RestartGlyph()); }},
      {"icon_home", [] { return Icon(C(52, 142, 240), HomeGlyph()); }},
      {"icon_characters", [] { return Icon(C(150, 90, 230), PersonGlyph()); }},
      {"icon_sound_on", [] { return Icon(C(76, 200, 80), SoundOnGlyph()); }},
      {"icon_sound_off", [] { return Icon(C(150, 155, 170), SoundOffGlyph()); }},
      {"icon_star", Star},
      {"icon_like", [] { return Icon(C(240, 80, 120), HeartGlyph()); }},
      {"icon_more", [] { return Icon(C(40, 190, 200), DotsGlyph()); }},
      {"icon_leaderboard", [] { return Icon(C(255, 170, 20), PodiumGlyph()); }},
      {"icon_garage", [] { return Icon(C(236, 72, 72), CarGlyph()); }},
      {"icon_back", [] { return Icon(C(52, 142, 240), BackGlyph()); }},
      {"icon_close", [] { return Icon(C(236, 72, 72), CloseGlyph()); }},
      {"coin", Coin},
      {"badge_new_best", NewBest},
      {"timer_flash", [] { return Timer(0); }},
      {"timer_magnet", [] { return Timer(1); }},
      {"timer_shield", [] { return Timer(2); }},
      {"bar_fill", [] { return Bar(false); }},
      {"help_swipe", HelpSwipe},
      {"help_coins", HelpCoins},
      {"help_powerups", HelpPowerups},
      {"rider_1", [] { return Rider(1); }},
      {"rider_2", [] { return Rider(2); }},
      {"rider_3", [] { return Rider(3); }},
      {"rider_4", [] { return Rider(4); }},
      {"bg_menu_1", [] { return MenuBackground(1); }},
      {"bg_menu_2", [] { return MenuBackground(2); }},
      {"bg_menu_3", [] { return MenuBackground(3); }},
      {"title", Title},
      {"loading_bar", [] { return Bar(true); }},
      {"ad_placeholder", AdPlaceholder},
      {"app_icon", AppIcon},
  };
  return entries;
}

}  // namespace

const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const Entry& e : Entries()) n.emplace_back(e.name);
    return n;
  }();
  return names;
}

bool Known(std::string_view name) {
  const auto& e = Entries();
  return std::any_of(e.begin(), e.end(), [&](const Entry& x) { return name == x.name; });
}

SpriteImage Generate(std::string_view name) {
  for (const Entry& e : Entries())
    if (name == e.name) return e.make();
  return Fallback();
}

}  // namespace flume::sprites
