/*
 * Builds the water slide's patches, their scenery, hurdles, coins and markers, and the power-up
 * and splash objects. Everything on a patch follows one centre line: Offset gives a design's
 * curve, CentreAt adds the steady grade, and FrameAt turns the direction there into a rotation.
 * BuildPatch assembles a patch from a PatchDesign in its own local space and hands the coin and
 * hurdle nodes to its SlideScript. RegisterSlideTemplates builds the shared meshes first, then
 * registers the templates by path. Decor is drawn from a seeded generator, so a design gets the
 * same scenery at each build.
 */
#include "scenes/SlidePatches.h"

#include <algorithm>
#include <cmath>

#include "core/SlideScript.h"
#include "platform/WaypointPath.h"
#include "scenes/EffectScripts.h"
#include "scenes/Meshes.h"
#include "scenes/SceneKit.h"
#include "ui/TextureAnimScript.h"
#include "platform/PortableMath.h"

namespace flume::slide {

namespace {

using namespace kit;
using meshes::MeshPtr;

// Smooth step from 0 to 1 whose slope and curvature are both 0 at the two ends, so a curve made
// with it joins a straight stretch without a kink. Input outside 0 to 1 is clamped, which holds
// the curve at its end value; S5(0.5) is 0.5.
float S5(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * t * (t * (t * 6 - 15) + 10);
}

// Out and back: 0 at both ends with level tangents, 1 in the middle.
float Bump(float t) {
  // The second half mirrors the first: t = 0.25 and t = 0.75 both give S5(0.5) = 0.5.
  if (t <= 0 || t >= 1) return 0;
  return t <= 0.5f ? S5(2 * t) : S5(2 - 2 * t);
}

// (lateral offset, extra drop) of the centre line at z, on top of the grade.
Vec2 Offset(const PatchDesign& d, float z) {
  // Past either end the offset stays at its end value, so points outside the patch run straight on
  // along the grade. The waypoint overhang, the destroy marker and the tangent at z = 0 depend on
  // this.
  z = std::clamp(z, 0.0f, d.length);
  // Each curve starts after z = 0 and has to finish before the design's length, so that a patch
  // begins and ends on the plain grade and the next one joins it at the same slope. The S-bend
  // turns from z = 12 to 72 of its 84: at z = 42 it is halfway, 6 to the side and 0.75 down.
  switch (d.shape) {
    case Shape::Start:
      return {0, 0};
    case Shape::Straight:
      return {0, 1.2f * S5((z - 20) / 30)};
    case Shape::SBend:
      return {-12 * S5((z - 12) / 60), 1.5f * S5((z - 12) / 60)};
    case Shape::Drop:
      return {0, 10 * S5((z - 18) / 30)};
    case Shape::Swing:
      return {6 * Bump((z - 8) / 68), 1.0f * S5((z - 8) / 68)};
  }
  return {0, 0};
}

// A small deterministic generator for decor placement. Draw into named values,
// one statement each: compilers evaluate a call's arguments in different
// orders (GCC from the last, clang from the first), and the order of the draws
// is the scenery.
struct Dice {
  uint32_t s;
  // The unsigned product wraps, which is well defined, and spreads neighbouring seeds far apart.
  explicit Dice(int seed) : s(static_cast<uint32_t>(seed) * 2654435761u + 12345u) {}
  float Next() {
    // Each draw changes the state for all later ones, so an added, removed or moved draw changes
    // everything placed after it.
    s = s * 1664525u + 1013904223u;
    // The low 8 bits are dropped because they are the least random in a generator of this kind.
    // The remaining 24 fit a float exactly, and the result runs from 0 to 1 with both ends
    // included.
    return static_cast<float>((s >> 8) & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
  }
  float Range(float a, float b) { return a + (b - a) * Next(); }
};

// ---- materials ----

Material ShellMat() { return Mat(Vec3(1), "slide", Vec2(1, 1)); }
// Opaque, in the colour the translucent water showed over the pale floor: a
// blended layer over half the screen was the renderer's costliest surface.
Material WaterMat() {
  Material m = Mat(Rgb(90, 189, 255), "water");
  m.emission = 0.12f;
  m.renderQueue = -1;
  return m;
}
Material PillarMat() { return Mat(Rgb(246, 248, 252)); }
Material BeamMat() { return Mat(Rgb(120, 180, 235)); }
Material GrassMat() { return Mat(Rgb(125, 205, 95), "grass"); }
Material SandMat() { return Mat(Rgb(240, 222, 165), "sand"); }
Material TrunkMat() { return Mat(Rgb(160, 112, 66), "wood", Vec2(1, 3)); }
Material LeafMat() { return Mat(Vec3(1)); }  // the frond mesh carries its greens
Material CoconutMat() { return Mat(Rgb(110, 72, 40)); }
Material RockMat() { return Mat(Rgb(150, 152, 162), "stone"); }
Material BushMat() { return Mat(Rgb(64, 165, 78)); }
Material CoinMat() { return Glow(Rgb(255, 205, 40), 0.35f); }
Material WoodMat() { return Mat(Rgb(190, 130, 70), "wood"); }
Material DarkWoodMat() { return Mat(Rgb(130, 84, 44), "wood"); }
Material MetalMat() { return Mat(Rgb(90, 96, 110), "metal"); }

// Water whose texture drifts (down the slide: the channel's u runs along it).
GameObject* Flowing(GameObject* water, float speed = -0.45f) {
  // Returns the object it was given, so the call can wrap the Visual that makes the water. The
  // pools pass a small positive speed in place of the channel's default.
  water->AddComponent<TextureAnimScript>()->scrollSpeed = speed;
  return water;
}

// ---- shared meshes of a design ----

std::vector<Vec3> ChannelWaypoints(const PatchDesign& d) {
  std::vector<Vec3> w;
  // The small slack keeps the last point when the summed steps land a hair above the length. The
  // visible channel stops at the patch's end, unlike the path from Waypoints, which runs on by
  // kOverhang.
  for (float z = 0; z <= d.length + 1e-3f; z += kWaypointSpacing) w.push_back(CentreAt(d, z));
  return w;
}

meshes::ChannelMeshes ChannelFor(const PatchDesign& d) {
  return meshes::Channel(d.name, ChannelWaypoints(d));
}

// The ground is a straight slope between the two ends of the patch, kGroundDepth below the slide
// at each, and does not follow the curve between them. On the drop at z = 48 the slide has taken
// its whole extra 10 while the ground has taken 10 * 48 / 72 = 6.7, so the gap is 3.3 smaller
// there than at the ends.
float GroundY(const PatchDesign& d, float z) {
  return -kGroundDepth + CentreAt(d, d.length).y * (z / d.length);
}

// A sloping strip on the same plane as GroundY, raised by lift. Its far edge is shifted sideways
// by the patch's end point, so the strip runs straight from start to end even where the slide
// swings out. The kind goes into the mesh name to tell a design's strips apart.
MeshPtr GroundFor(const PatchDesign& d, float halfWidth, float lift, const std::string& kind) {
  const Vec3 end = CentreAt(d, d.length);
  const float y0 = -kGroundDepth + lift, y1 = end.y - kGroundDepth + lift;
  return meshes::GroundQuad(d.name + ":" + kind, Vec3(-halfWidth, y0, 0), Vec3(halfWidth, y0, 0),
                            Vec3(end.x - halfWidth, y1, d.length),
                            Vec3(end.x + halfWidth, y1, d.length), 6);
}

MeshPtr CoinMesh() { return meshes::Coin(0.32f, 0.09f); }
MeshPtr RingMesh() { return meshes::Torus(0.55f, 0.07f, 24, 6); }

// ---- decor ----

void Palm(GameObject* parent, Vec3 base, float height, float lean, float yaw, Dice& dice) {
  // The trunk is built bending towards the palm's own z axis; the yaw on this node then turns the
  // whole tree to face its way.
  GameObject* palm = Node("Palm", parent, base, Vec3(0, yaw, 0));
  const int segs = 5;
  const float segH = height / segs;
  Vec3 pos(0);
  for (int k = 0; k < segs; ++k) {
    // The bend grows with height and reaches the full lean at the last segment. With a lean of 20
    // degrees the first segment tilts about 2 and the fifth 20.
    const float a = lean * math::Pow(static_cast<float>(k + 1) / segs, 1.4f);
    const Vec3 dir(0, math::Cos(glm::radians(a)), math::Sin(glm::radians(a)));
    const float r = 0.42f - 0.04f * static_cast<float>(k);
    // Each segment is placed by its middle, half a segment along its direction, and made 8% longer
    // than its share so that the bent joints overlap instead of showing gaps. The width shrinks
    // from 0.42 to 0.26 towards the top.
    Visual("Trunk", palm, meshes::Pole(), TrunkMat(), pos + dir * (segH / 2), Vec3(a, 0, 0),
           Vec3(r, segH * 1.08f, r));
    pos += dir * segH;
  }
  const int fronds = 7;
  // After the trunk loop pos is the top of the trunk, where fronds and coconuts are attached. The
  // fronds are spread evenly round it, each turned up to 12 degrees from its even place, and take
  // three draws apiece.
  for (int j = 0; j < fronds; ++j) {
    const float y = 360.0f / fronds * static_cast<float>(j) + dice.Range(-12, 12);
    const float length = dice.Range(2.2f, 2.8f);
    const float droop = dice.Range(-25, -5);
    Visual("Frond", palm, meshes::Frond(), LeafMat(), pos, Vec3(droop, y, 0), Vec3(2.4f, 1.6f, length));
  }
  for (int j = 0; j < 3; ++j) {
    const float a = glm::radians(120.0f * static_cast<float>(j) + 30);
    Visual("Coconut", palm, meshes::Pebble(), CoconutMat(),
           pos + Vec3(0.22f * math::Cos(a), -0.18f, 0.22f * math::Sin(a)), Vec3(0), Vec3(0.3f));
  }
}

void RockAt(GameObject* parent, Vec3 pos, float size, Dice& dice) {
  // Both draws are made here, after the caller has drawn the place and size, so they belong to the
  // same fixed sequence.
  const float yaw = dice.Range(0, 360);
  const int shape = static_cast<int>(dice.Next() * 5);
  Visual("Rock", parent, meshes::Rock(shape), RockMat(), pos, Vec3(0, yaw, 0),
         Vec3(size, size * 0.7f, size * 1.1f));
}

void BushAt(GameObject* parent, Vec3 pos, float size) {
  Visual("Bush", parent, meshes::Pebble(), BushMat(), pos + Vec3(0, size * 0.25f, 0), Vec3(0),
         Vec3(size, size * 0.65f, size));
}

void Umbrella(GameObject* parent, Vec3 pos, Vec3 color) {
  GameObject* u = Node("Umbrella", parent, pos);
  Visual("Pole", u, meshes::Cylinder(), PillarMat(), Vec3(0, 1.1f, 0), Vec3(0), Vec3(0.09f, 2.2f, 0.09f));
  Visual("Canopy", u, meshes::Cone(), Mat(color), Vec3(0, 2.35f, 0), Vec3(0), Vec3(2.4f, 0.6f, 2.4f));
}

// The rim closes exactly on the water: edges 0.6 thick centred at 4.8 and 6.8 have their inner
// faces at 4.5 and 6.5, half of the 9 by 13 surface. A change to the water's size needs the edges
// moved with it.
void Pool(GameObject* parent, Vec3 centre, float yaw) {
  GameObject* p = Node("Pool", parent, centre, Vec3(0, yaw, 0));
  Flowing(Visual("Water", p, meshes::QuadUp(), WaterMat(), Vec3(0, 0.08f, 0), Vec3(0), Vec3(9, 1, 13)), 0.05f);
  const Material rim = PillarMat();
  Visual("Edge", p, meshes::Box(), rim, Vec3(0, 0.06f, -6.8f), Vec3(0), Vec3(10, 0.22f, 0.6f));
  Visual("Edge", p, meshes::Box(), rim, Vec3(0, 0.06f, 6.8f), Vec3(0), Vec3(10, 0.22f, 0.6f));
  Visual("Edge", p, meshes::Box(), rim, Vec3(-4.8f, 0.06f, 0), Vec3(0), Vec3(0.6f, 0.22f, 14.2f));
  Visual("Edge", p, meshes::Box(), rim, Vec3(4.8f, 0.06f, 0), Vec3(0), Vec3(0.6f, 0.22f, 14.2f));
  Umbrella(p, Vec3(6.5f, 0, -3), Rgb(255, 90, 80));
  Umbrella(p, Vec3(6.5f, 0, 3.5f), Rgb(255, 210, 60));
}

// The pool the first patch starts from, with its tower.
void StartPool(GameObject* parent) {
  // The basin lies behind the patch, from z = -3.2 to 0, with its water at height 0 where the
  // centre line starts, and it has no wall at z = 0, so the water runs into the channel.
  GameObject* s = Node("Start Pool", parent);
  const Material shell = Mat(Rgb(140, 205, 255));
  Visual("Floor", s, meshes::Box(), shell, Vec3(0, -0.26f, -1.6f), Vec3(0), Vec3(5.3f, 0.16f, 3.2f));
  Visual("Wall", s, meshes::Box(), shell, Vec3(-2.58f, 0.55f, -1.6f), Vec3(0), Vec3(0.16f, 1.8f, 3.2f));
  Visual("Wall", s, meshes::Box(), shell, Vec3(2.58f, 0.55f, -1.6f), Vec3(0), Vec3(0.16f, 1.8f, 3.2f));
  Visual("Back", s, meshes::Box(), shell, Vec3(0, 0.55f, -3.2f), Vec3(0), Vec3(5.32f, 1.8f, 0.16f));
  Flowing(Visual("Water", s, meshes::QuadUp(), WaterMat(), Vec3(0, 0, -1.6f), Vec3(0), Vec3(5.0f, 1, 3.2f)), 0.05f);
  Visual("Deck", s, meshes::Box(), Mat(Rgb(235, 235, 240)), Vec3(0, -0.5f, -3.5f), Vec3(0),
         Vec3(8, 0.3f, 6));
  // The legs reach up to y = -0.5, a little into the deck, whose underside is at -0.65, so no gap
  // shows.
  for (float x : {-3.5f, 3.5f})
    for (float z : {-6.0f, -1.0f})
      Visual("Leg", s, meshes::Cylinder(), PillarMat(), Vec3(x, -3.8f, z), Vec3(0), Vec3(0.5f, 6.6f, 0.5f));
  Visual("Flagpole", s, meshes::Cylinder(), PillarMat(), Vec3(-3.4f, 1.6f, -5.8f), Vec3(0),
         Vec3(0.08f, 4.0f, 0.08f));
  Visual("Flag", s, meshes::Box(), Mat(Rgb(255, 80, 90)), Vec3(-2.75f, 3.2f, -5.8f), Vec3(0),
         Vec3(1.2f, 0.7f, 0.04f));
}

void Scenery(GameObject* root, const PatchDesign& d) {
  GameObject* scenery = Node("Scenery", root);
  scenery->AddComponent<StaticMeshGroup>();
  Visual("Ground", scenery, GroundFor(d, 70, 0, "grass"), GrassMat());
  // The sand is lifted 0.04 above the grass, since two surfaces in the same plane would flicker
  // through each other.
  Visual("Sand", scenery, GroundFor(d, 6, 0.04f, "sand"), SandMat());
  Dice dice(d.decorSeed);
  const float L = d.length;
  auto ground = [&](float x, float z) { return Vec3(x, GroundY(d, z), z); };
  for (int i = 0; i < 4; ++i) {
    // One palm falls in each quarter of the patch, kept within 20% to 80% of it, and the sides
    // alternate. On a length of 84 the second palm stands between z = 25.2 and 37.8.
    const float z = (static_cast<float>(i) + dice.Range(0.2f, 0.8f)) * L / 4;
    const float side = i % 2 == 0 ? -1.0f : 1.0f;
    const float x = CentreAt(d, z).x + side * dice.Range(5.5f, 13);
    // Either branch makes one draw, so the side does not shift the draws that follow.
    const float yaw = side > 0 ? dice.Range(40, 140) : dice.Range(220, 320);
    const float lean = dice.Range(8, 22);
    const float height = dice.Range(4.5f, 7);
    Palm(scenery, ground(x, z), height, lean, yaw, dice);
  }
  for (int i = 0; i < 3; ++i) {
    // Rocks and bushes may land anywhere along the patch and on either side. Their distance is
    // measured from the centre line at that z, which keeps them beside the slide through its
    // bends.
    const float z = dice.Range(0, L);
    const float side = dice.Next() < 0.5f ? -1.0f : 1.0f;
    const float size = dice.Range(1.2f, 3.2f);
    const float offset = dice.Range(4.5f, 20);
    RockAt(scenery, ground(CentreAt(d, z).x + side * offset, z), size, dice);
  }
  for (int i = 0; i < 3; ++i) {
    const float z = dice.Range(0, L);
    const float side = dice.Next() < 0.5f ? -1.0f : 1.0f;
    const float size = dice.Range(1.4f, 2.6f);
    const float offset = dice.Range(4, 16);
    BushAt(scenery, ground(CentreAt(d, z).x + side * offset, z), size);
  }
  // An odd seed adds a pool, so seeds 11, 33 and 7 get one while 22 and 44 do not. Changing a seed
  // to vary the decor can therefore also add or remove the pool.
  if (d.decorSeed % 2 == 1) {
    const float z = L * 0.5f;
    const float side = d.shape == Shape::Swing ? -1.0f : 1.0f;  // outside the swing's bulge
    Pool(scenery, ground(CentreAt(d, z).x + side * 14, z), 0);
  }
}

void Supports(GameObject* track, const PatchDesign& d) {
  GameObject* supports = Node("Supports", track);
  for (float z = 5; z < d.length; z += 10) {
    const Vec3 c = CentreAt(d, z);
    const float top = c.y - 0.45f, bottom = GroundY(d, z);
    // Where the slide runs close to the ground the pillar would be a stump, so it is left out
    // together with its beam.
    if (top - bottom < 0.5f) continue;
    Visual("Pillar", supports, meshes::Cylinder(), PillarMat(), Vec3(c.x, (top + bottom) / 2, z),
           Vec3(0), Vec3(0.5f, top - bottom, 0.5f));
    // The pillar stays upright, while the beam takes the slide's own rotation to lie flat under
    // the tilted channel.
    GameObject* beam = NodeAt("Beam", supports, c, FrameAt(d, z));
    Visual("Cross", beam, meshes::Box(), BeamMat(), Vec3(0, -0.48f, 0), Vec3(0), Vec3(3.6f, 0.22f, 0.5f));
  }
}

// ---- hurdles ----

enum class HurdleKind { Barrel, Log, Rock, Crate, Buoy };

GameObject* Hurdle(HurdleKind kind, GameObject* lane, int seed) {
  // The names are indexed by the enum's value, and HurdleSlot picks kinds modulo 5, so a new kind
  // needs changes in the enum, this list and that count.
  static const char* const kNames[] = {"Barrel", "Log", "Rock", "Crate", "Buoy"};
  GameObject* h = Node(kNames[static_cast<int>(kind)], lane);
  // The tag sits on the same object as the trigger box, and the visuals below carry no volume of
  // their own. The box is stated separately from them, so reshaping a hurdle means changing both.
  h->SetTag("Hurdle");
  switch (kind) {
    case HurdleKind::Barrel:
      AddBox(h, Vec3(0, 0.475f, 0), Vec3(0.8f, 0.95f, 0.6f));
      Visual("Body", h, meshes::Cylinder(), Mat(Rgb(196, 70, 48), "wood", Vec2(2, 1)),
             Vec3(0, 0.475f, 0), Vec3(0), Vec3(0.78f, 0.95f, 0.78f));
      for (float y : {0.2f, 0.75f})
        Visual("Band", h, meshes::Cylinder(), MetalMat(), Vec3(0, y, 0), Vec3(0), Vec3(0.82f, 0.07f, 0.82f));
      break;
    case HurdleKind::Log:
      AddBox(h, Vec3(0, 0.3f, 0), Vec3(0.9f, 0.6f, 0.5f));
      // The quarter turn about z lays the cylinder across the lane, so its scaled height of 0.92
      // becomes the log's width.
      Visual("Trunk", h, meshes::Cylinder(), WoodMat(), Vec3(0, 0.3f, 0), Vec3(0, 0, 90),
             Vec3(0.56f, 0.92f, 0.56f));
      Visual("Stub", h, meshes::Cylinder(), DarkWoodMat(), Vec3(0.1f, 0.62f, 0), Vec3(0),
             Vec3(0.14f, 0.2f, 0.14f));
      break;
    case HurdleKind::Rock:
      AddBox(h, Vec3(0, 0.35f, 0), Vec3(0.85f, 0.7f, 0.6f));
      // The seed affects only rocks. Template 1, slot 0, lane 0 starts with a rock of seed 31,
      // which gets shape 31 % 5 = 1 and a turn of 31 * 47 % 360 = 17 degrees.
      Visual("Stone", h, meshes::Rock(seed % 5), RockMat(), Vec3(0, 0.32f, 0),
             Vec3(0, static_cast<float>(seed * 47 % 360), 0), Vec3(0.92f, 0.9f, 0.8f));
      break;
    case HurdleKind::Crate:
      AddBox(h, Vec3(0, 0.4f, 0), Vec3(0.8f, 0.8f, 0.6f));
      Visual("Box", h, meshes::Box(), WoodMat(), Vec3(0, 0.4f, 0), Vec3(0, 0, 0), Vec3(0.78f));
      Visual("Slat", h, meshes::Box(), DarkWoodMat(), Vec3(0, 0.4f, -0.4f), Vec3(0, 0, 45),
             Vec3(0.1f, 1.0f, 0.04f));
      break;
    case HurdleKind::Buoy:
      AddBox(h, Vec3(0, 0.5f, 0), Vec3(0.7f, 1.0f, 0.6f));
      Visual("Base", h, meshes::Cylinder(), Mat(Rgb(240, 70, 60)), Vec3(0, 0.18f, 0), Vec3(0),
             Vec3(0.7f, 0.36f, 0.7f));
      Visual("Band", h, meshes::Cylinder(), Mat(Rgb(250, 250, 250)), Vec3(0, 0.5f, 0), Vec3(0),
             Vec3(0.6f, 0.3f, 0.6f));
      Visual("Top", h, meshes::Cone(), Mat(Rgb(240, 70, 60)), Vec3(0, 0.83f, 0), Vec3(0),
             Vec3(0.52f, 0.36f, 0.52f));
      break;
  }
  // Hurdles are built hidden, so a fresh patch has none in play until one is activated.
  h->SetActive(false);
  return h;
}

void HurdleSlot(GameObject* hurdles, const PatchDesign& d, int templateIndex, int k, float z) {
  // The slot takes the slide's position and rotation, which lets lanes and hurdles be placed as if
  // on level ground.
  GameObject* slot = NodeAt("Hurdle Slot " + std::to_string(k), hurdles, CentreAt(d, z), FrameAt(d, z));
  for (int l = 0; l < 3; ++l) {
    // Lanes 0, 1 and 2 lie at -1, 0 and +1 times kLaneOffset across the slide.
    GameObject* lane =
        Node("Lane " + std::to_string(l), slot, Vec3((static_cast<float>(l) - 1) * kLaneOffset, 0, 0));
    const int variants = l == 1 ? 2 : 3;
    // Picks the lane's first kind; its variants are the kinds that follow, wrapping after Buoy.
    // With at most 3 variants out of 5 kinds a lane holds no kind twice. Template 1, slot 2, lane
    // 0 gives (7 + 6 + 0) % 5 = 3, so Crate, Buoy and Barrel; lane 1 gives 0, so Barrel and Log.
    const int first = (templateIndex * 7 + k * 3 + l * 2) % 5;
    for (int v = 0; v < variants; ++v)
      Hurdle(static_cast<HurdleKind>((first + v) % 5), lane, templateIndex * 31 + k * 7 + l * 3 + v);
  }
}

void CoinGroup(GameObject* coins, const PatchDesign& d, int k, float activatorZ, float firstCoinZ) {
  GameObject* group = Node("Coin Group " + std::to_string(k), coins);
  for (int l = 0; l < 3; ++l) {
    GameObject* row = Node("Row " + std::to_string(l), group);
    for (int i = 0; i < d.coinsPerRow; ++i) {
      const float z = firstCoinZ + kCoinSpacing * static_cast<float>(i);
      // Each coin gets the frame at its own z, so a row bends with the slide. The lane offset and
      // height are turned by that frame before they are added, which keeps the coin above its lane
      // on slopes and in turns.
      const Quat q = FrameAt(d, z);
      const Vec3 p = CentreAt(d, z) + q * Vec3((static_cast<float>(l) - 1) * kLaneOffset, kRiderHeight, 0);
      GameObject* coin = NodeAt("coin", row, p, q);
      // The volume is wider than the coin's 0.32 radius, so a near pass still touches it.
      AddSphere(coin, Vec3(0), 0.45f);
      AddMesh(coin, CoinMesh(), CoinMat());
      coin->AddComponent<SpinScript>()->degreesPerSecond = 150;
    }
    // Hidden, as the patch's start-up leaves every row until the rider meets
    // the activator: a row's coins then never enter the physics world only to
    // leave it in the same frame.
    row->SetActive(false);
  }
  // The activator hangs under the group and not under a row, so it stays active while the rows are
  // hidden.
  GameObject* activator = NodeAt("CoinActivator", group, CentreAt(d, activatorZ), FrameAt(d, activatorZ));
  activator->SetTag("Coin Activator");
  AddBox(activator, Vec3(0, 1.2f, 0), Vec3(6.5f, 3.5f, 0.4f));
}

// A trigger box across the slide, 7.5 wide and 5 high, wider than the three-lane coin activator.
// It gets no tag, so its name is what tells one marker from another.
GameObject* Marker(const std::string& name, GameObject* root, const PatchDesign& d, float z) {
  GameObject* m = NodeAt(name, root, CentreAt(d, z), FrameAt(d, z));
  AddBox(m, Vec3(0, 1.5f, 0), Vec3(7.5f, 5, 0.6f));
  return m;
}

// Finds the design by name, so names have to be unique. A design outside the list, such as the
// first patch, gets 4, one past the last index, and so its own mix of hurdles; a fifth entry in
// the list would share that number.
int TemplateIndexOf(const PatchDesign& d) {
  const auto& all = TemplateDesigns();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].name == d.name) return static_cast<int>(i);
  return 4;
}

// ---- power-ups and splash ----

// A power-up is laid at a hurdle slot's lane, beside the slot's hurdles. It
// floats kPowerupLead ahead of the slot, so that the rider takes it while
// those hurdles are still out of reach: a magnet field switched on right
// beside a hurdle would otherwise count as running into it.
GameObject* PowerupBase(const std::string& name, Vec3 color) {
  GameObject* root = Node(name, nullptr);
  root->SetTag("Powerup");
  // The lead is put on the volume and visuals and not on the root, so the root itself can be
  // placed right at the lane. Sphere, ring and spinning part have to use the same offset to stay
  // together.
  AddSphere(root, Vec3(0, kRiderHeight, -kPowerupLead), 0.55f);
  root->AddComponent<AudioSource>()->clip = "powerup";
  Visual("Ring", root, RingMesh(), Glow(color, 0.8f), Vec3(0, 0.06f, -kPowerupLead));
  return root;
}

GameObject* SpinningVisual(GameObject* root, Vec3 bubbleColor) {
  // The spin is on this child alone, so the trigger and ring under the root stay still. Its origin
  // is the floating centre, and the icon's parts are placed around that.
  GameObject* v = Node("Visual", root, Vec3(0, kRiderHeight, -kPowerupLead));
  v->AddComponent<SpinScript>()->degreesPerSecond = 110;
  Visual("Bubble", v, meshes::Sphere(), Clear(Vec4(bubbleColor, 0.3f)), Vec3(0), Vec3(0), Vec3(1.0f));
  return v;
}

GameObject* BuildFlash() {
  const Vec3 yellow = Rgb(255, 220, 40);
  GameObject* root = PowerupBase("FlashPowerup", yellow);
  GameObject* v = SpinningVisual(root, yellow);
  const Material bolt = Glow(yellow, 0.9f);
  // Two bars slanted the same way, one up to the right and one down to the left, joined by the
  // short crossbar, make the zigzag.
  Visual("Bolt", v, meshes::Box(), bolt, Vec3(0.07f, 0.17f, 0), Vec3(0, 0, -28), Vec3(0.13f, 0.42f, 0.1f));
  Visual("Bolt", v, meshes::Box(), bolt, Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(0.3f, 0.08f, 0.1f));
  Visual("Bolt", v, meshes::Box(), bolt, Vec3(-0.07f, -0.17f, 0), Vec3(0, 0, -28), Vec3(0.13f, 0.42f, 0.1f));
  return root;
}

GameObject* BuildMagnet() {
  const Vec3 red = Rgb(240, 60, 60);
  GameObject* root = PowerupBase("MagnetPowerup", red);
  GameObject* v = SpinningVisual(root, red);
  const Material body = Glow(red, 0.4f), tip = Mat(Rgb(220, 225, 235), "metal");
  Visual("Arm", v, meshes::Box(), body, Vec3(-0.2f, 0.04f, 0), Vec3(0), Vec3(0.15f, 0.42f, 0.15f));
  Visual("Arm", v, meshes::Box(), body, Vec3(0.2f, 0.04f, 0), Vec3(0), Vec3(0.15f, 0.42f, 0.15f));
  Visual("Bend", v, meshes::Box(), body, Vec3(0, -0.2f, 0), Vec3(0), Vec3(0.55f, 0.15f, 0.15f));
  Visual("Tip", v, meshes::Box(), tip, Vec3(-0.2f, 0.31f, 0), Vec3(0), Vec3(0.16f, 0.12f, 0.16f));
  Visual("Tip", v, meshes::Box(), tip, Vec3(0.2f, 0.31f, 0), Vec3(0), Vec3(0.16f, 0.12f, 0.16f));
  return root;
}

GameObject* BuildShield() {
  const Vec3 blue = Rgb(70, 150, 255);
  GameObject* root = PowerupBase("ShieldPowerup", blue);
  GameObject* v = SpinningVisual(root, blue);
  Visual("Plate", v, meshes::Sphere(), Glow(blue, 0.4f), Vec3(0), Vec3(0), Vec3(0.5f, 0.6f, 0.16f));
  const Material white = Glow(Vec3(1), 0.5f);
  // The cross lies towards -z, the side the rider comes from.
  Visual("Cross", v, meshes::Box(), white, Vec3(0, 0, -0.08f), Vec3(0), Vec3(0.08f, 0.36f, 0.04f));
  Visual("Cross", v, meshes::Box(), white, Vec3(0, 0.05f, -0.08f), Vec3(0), Vec3(0.28f, 0.08f, 0.04f));
  return root;
}

GameObject* BuildWaterSplash() {
  GameObject* root = Node("WaterSplash", nullptr);
  auto* fx = root->AddComponent<SplashEffectScript>();
  fx->lifetime = 1.0f;
  const Material water = Clear(Rgba(225, 245, 255, 215));
  Visual("Ring", root, meshes::Torus(0.6f, 0.12f, 20, 6), water, Vec3(0, 0.05f, 0));
  Visual("Plume", root, meshes::Cone(), water, Vec3(0, 0.55f, 0), Vec3(0), Vec3(0.9f, 1.1f, 0.9f));
  for (int i = 0; i < 6; ++i) {
    const float a = glm::radians(60.0f * static_cast<float>(i));
    // Six drops stand in a ring 60 degrees apart at heights 0.5, 0.85 and 1.2, repeated, so
    // opposite drops are level with each other.
    Visual("Drop", root, meshes::Sphere(), water,
           Vec3(0.7f * math::Cos(a), 0.5f + 0.35f * static_cast<float>(i % 3), 0.7f * math::Sin(a)), Vec3(0),
           Vec3(0.22f));
  }
  return root;
}

}  // namespace

// The order matters: the index feeds the hurdle mix, and RegisterSlideTemplates pairs it with
// PatchTemplates. The lengths have to outlast the curves in Offset, as the swing does by ending
// its curve at 76 of 84. The list is built once, so references to it stay valid.
const std::vector<PatchDesign>& TemplateDesigns() {
  static const std::vector<PatchDesign> designs = {
      {.shape = Shape::Straight, .name = "Slide Straight", .templatePath = "Prefabs/Slide Straight",
       .length = 70, .lowIntensityHurdles = false, .firstSlot = 14, .slotSpacing = 14, .slotCount = 4,
       .coinsPerRow = 4, .decorSeed = 11},
      {.shape = Shape::SBend, .name = "Slide S-Bend", .templatePath = "Prefabs/Slide S-Bend",
       .length = 84, .lowIntensityHurdles = false, .firstSlot = 14, .slotSpacing = 16, .slotCount = 5,
       .coinsPerRow = 4, .decorSeed = 22},
      {.shape = Shape::Drop, .name = "Slide Drop", .templatePath = "Prefabs/Slide Drop",
       .length = 72, .lowIntensityHurdles = true, .firstSlot = 12, .slotSpacing = 10, .slotCount = 6,
       .coinsPerRow = 3, .decorSeed = 33},
      {.shape = Shape::Swing, .name = "Slide Swing", .templatePath = "Prefabs/Slide Swing",
       .length = 84, .lowIntensityHurdles = false, .firstSlot = 14, .slotSpacing = 15, .slotCount = 5,
       .coinsPerRow = 4, .decorSeed = 44},
  };
  return designs;
}

// Kept apart from the list above, so PatchTemplates makes no template of it; WarmMeshes adds it by
// hand.
const PatchDesign& FirstPatchDesign() {
  static const PatchDesign first{.shape = Shape::Start, .name = "Slide Start", .templatePath = "",
                                 .length = 64, .lowIntensityHurdles = true, .firstSlot = 24,
                                 .slotSpacing = 14, .slotCount = 3, .coinsPerRow = 4, .decorSeed = 7};
  return first;
}

// A point in the patch's local space: z runs forward unchanged, the grade and the extra drop both
// lower y, and every patch starts at the origin.
Vec3 CentreAt(const PatchDesign& d, float z) {
  const Vec2 o = Offset(d, z);
  return Vec3(o.x, -kGrade * z - o.y, z);
}

// The direction is taken from two points 0.02 before and after z. They always differ in z, so
// there is a length to normalize, even at the ends of the patch.
Vec3 TangentAt(const PatchDesign& d, float z) {
  const float h = 0.02f;
  return glm::normalize(CentreAt(d, z + h) - CentreAt(d, z - h));
}

Quat FrameAt(const PatchDesign& d, float z) { return LookRotation(TangentAt(d, z)); }

// The sideways and vertical parts of the end point are stored with their signs turned, the length
// as it is: the S-bend ends at x = -12 and gives 12. Code that uses the value has to count on
// that.
Vec3 NextPatchPos(const PatchDesign& d) {
  const Vec3 end = CentreAt(d, d.length);
  return Vec3(-end.x, -end.y, d.length);
}

// The path the rider follows runs kOverhang past the patch's end, still along the grade, so it
// overlaps the start of the following patch.
std::vector<Vec3> Waypoints(const PatchDesign& d) {
  std::vector<Vec3> w;
  for (float z = 0; z <= d.length + kOverhang + 1e-3f; z += kWaypointSpacing) w.push_back(CentreAt(d, z));
  return w;
}

// The drop's first slot of 12, spacing of 10 and count of 6 give 12, 22, 32, 42, 52 and 62.
std::vector<float> SlotZs(const PatchDesign& d) {
  std::vector<float> z;
  for (int k = 0; k < d.slotCount; ++k) z.push_back(d.firstSlot + d.slotSpacing * static_cast<float>(k));
  return z;
}

GameObject* BuildPatch(const PatchDesign& d, GameObject* parent) {
  GameObject* root = Node(d.name, parent);
  // The script is added before its fields are filled at the end of this function. That works
  // because objects made in a scene or template builder come alive only when the builder returns,
  // so this has to be called from one.
  auto* slide = root->AddComponent<SlideScript>();

  GameObject* path = Node("Path", root);
  path->AddComponent<WaypointPath>();
  const auto waypoints = Waypoints(d);
  // The waypoints are added in order from start to end, as children of the path.
  for (size_t i = 0; i < waypoints.size(); ++i) Node("Waypoint " + std::to_string(i), path, waypoints[i]);

  GameObject* track = Node("Track", root);
  track->AddComponent<StaticMeshGroup>();
  const auto channel = ChannelFor(d);
  for (size_t i = 0; i < channel.shell.size(); ++i)
    Visual(i == 0 ? std::string("Shell") : "Shell " + std::to_string(i), track, channel.shell[i],
           ShellMat());
  Flowing(Visual("Water", track, channel.water, WaterMat()));
  Supports(track, d);
  if (d.shape == Shape::Start) StartPool(track);
  Scenery(root, d);

  GameObject* coins = Node("Coins", root);
  GameObject* hurdles = Node("Hurdles", root);
  const int index = TemplateIndexOf(d);
  const auto slots = SlotZs(d);
  // The distance from a row's first coin to its last: n coins have n - 1 gaps between them.
  const float coinRun = kCoinSpacing * static_cast<float>(d.coinsPerRow - 1);
  int group = 0;
  for (size_t k = 0; k < slots.size(); ++k) {
    HurdleSlot(hurdles, d, index, static_cast<int>(k), slots[k]);
    // The coins between this slot and the next, revealed a little before this slot.
    const float firstCoin = slots[k] + (d.slotSpacing - coinRun) / 2;
    // The row is centred in the gap after the slot, and a group that would run past the patch's
    // end is left out. The S-bend's last slot is at 78, so its row would centre on 86, beyond the
    // length of 84. Numbering advances only for groups that are built, so it has no holes.
    if (firstCoin + coinRun <= d.length)
      CoinGroup(coins, d, group++, slots[k] - 3, firstCoin);
  }

  Marker("SlideSpawnCheck", root, d, kSpawnCheckZ);
  Marker("PathSwitchCheck", root, d, d.length);
  // This one stands beyond the patch's end, on the extended grade, so the rider meets it after the
  // path switch.
  Marker("SlideDestroyCheck", root, d, d.length + kDestroyPastEnd);

  slide->coins = Ref<Transform>(&coins->transform());
  slide->hurdles = Ref<Transform>(&hurdles->transform());
  slide->powerupsTemplates = PowerupTemplates();
  slide->lowIntensityHurdles = d.lowIntensityHurdles;
  slide->nextPatchPos = NextPatchPos(d);
  return root;
}

// RegisterSlideTemplates picks these by position, so flash, magnet and shield have to stay in this
// order.
std::vector<Template> PowerupTemplates() {
  return {Template{"FlashPowerup", BuildFlash, /*buildOnce=*/true},
          Template{"MagnetPowerup", BuildMagnet, /*buildOnce=*/true},
          Template{"ShieldPowerup", BuildShield, /*buildOnce=*/true}};
}

Template WaterSplashTemplate() { return Template{"WaterSplash", BuildWaterSplash}; }

std::vector<Template> PatchTemplates() {
  std::vector<Template> out;
  // The lambda copies the design, so the template does not depend on the loop's reference. The
  // result keeps the order of TemplateDesigns.
  for (const PatchDesign& d : TemplateDesigns())
    out.push_back(Template{d.name, [d] { return BuildPatch(d, nullptr); }, /*buildOnce=*/true});
  return out;
}

// These calls repeat the arguments the builders use, and the returned meshes are dropped. A size,
// name or count changed in Scenery, CoinMesh's users or the splash has to be changed here as well,
// or a different mesh is prepared from the one that is drawn.
void WarmMeshes() {
  std::vector<PatchDesign> all = TemplateDesigns();
  all.push_back(FirstPatchDesign());
  for (const PatchDesign& d : all) {
    ChannelFor(d);
    GroundFor(d, 70, 0, "grass");
    GroundFor(d, 6, 0.04f, "sand");
  }
  meshes::Box();
  meshes::Sphere();
  meshes::Pebble();
  meshes::Pole();
  meshes::Cylinder();
  meshes::Cone();
  meshes::QuadUp();
  meshes::Frond();
  for (int i = 0; i < 5; ++i) meshes::Rock(i);
  CoinMesh();
  RingMesh();
  meshes::Torus(0.6f, 0.12f, 20, 6);
}

void RegisterSlideTemplates() {
  // Meshes come first, so they are built before any template can be used.
  WarmMeshes();
  const auto patches = PatchTemplates();
  for (size_t i = 0; i < patches.size(); ++i)
    Templates::Register(TemplateDesigns()[i].templatePath, patches[i]);
  const auto powerups = PowerupTemplates();
  Templates::Register(kFlashPath, powerups[0]);
  Templates::Register(kMagnetPath, powerups[1]);
  Templates::Register(kShieldPath, powerups[2]);
  Templates::Register(kWaterSplashPath, WaterSplashTemplate());
}

}  // namespace flume::slide
