/*
 * Generates the game's meshes in code, from boxes and rocks to the long slide channel, and keeps
 * each finished one under a string key. A request goes through Cached, which runs a shape's build
 * function only when its key is new and otherwise returns the shared, read-only mesh. The build
 * functions append vertices and triangles to a Builder and hand over its Mesh. Channel goes
 * further: it samples the waypoints into a curve, thins the curve, sweeps a cross-section along it
 * and stores the result as several pieces plus a water strip. The key alone decides what comes
 * back, so it has to change whenever the shape does.
 */
#include "scenes/Meshes.h"

#include "platform/Curve.h"
#include "platform/PortableMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

namespace flume::meshes {

namespace {

// The map is created on first use and holds a shared pointer to each mesh, so a mesh stays alive
// after its last user lets go. Nothing here removes an entry.
std::map<std::string, MeshPtr>& Cache() {
  static std::map<std::string, MeshPtr> cache;
  return cache;
}

// Appends vertices and triangles; flat faces get their own vertices.
struct Builder {
  Mesh m;

  // The four arrays grow together, one entry each per vertex, so the returned index is valid in
  // all of them.
  uint32_t Vertex(Vec3 p, Vec3 n, Vec2 uv, Vec4 color = Vec4(1)) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    m.colors.push_back(color);
    return static_cast<uint32_t>(m.positions.size() - 1);
  }
  // The order of the corners sets the visible side: cross(b - a, c - a) points towards it.
  void Tri(uint32_t a, uint32_t b, uint32_t c) {
    m.indices.push_back(a);
    m.indices.push_back(b);
    m.indices.push_back(c);
  }
  // A flat triangle whose normal follows the winding.
  void FlatTri(Vec3 a, Vec3 b, Vec3 c, Vec4 color = Vec4(1)) {
    // The cross product's length is twice the triangle's area. A triangle with practically no area
    // gets a straight-up normal instead of a division by zero.
    Vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    n = len > 1e-9f ? n / len : Vec3(0, 1, 0);
    const uint32_t i = Vertex(a, n, Vec2(a.x + a.z, a.y), color);
    const uint32_t j = Vertex(b, n, Vec2(b.x + b.z, b.y), color);
    const uint32_t k = Vertex(c, n, Vec2(c.x + c.z, c.y), color);
    Tri(i, j, k);
  }
  // A flat quad p0 p1 p2 p3 (wound like the triangles), uv over the unit square.
  void FlatQuad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec4 color = Vec4(1)) {
    // One normal, taken from the first three corners, serves all four vertices. The corners should
    // therefore lie in one plane, and the first three must not be in line, or there is no
    // direction to normalize.
    Vec3 n = glm::normalize(glm::cross(p1 - p0, p2 - p0));
    const uint32_t a = Vertex(p0, n, Vec2(0, 0), color);
    const uint32_t b = Vertex(p1, n, Vec2(1, 0), color);
    const uint32_t c = Vertex(p2, n, Vec2(1, 1), color);
    const uint32_t d = Vertex(p3, n, Vec2(0, 1), color);
    Tri(a, b, c);
    Tri(a, c, d);
  }
  MeshPtr Done() { return std::make_shared<const Mesh>(std::move(m)); }
};

// A cube of side 1 around the origin. Each face has its own four vertices, 24 in all, so the edges
// stay sharp.
Mesh BuildBox() {
  Builder b;
  struct Face {
    Vec3 n, u, v;
  };
  // cross(u, v) = n for each face.
  const Face faces[] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
  };
  for (const Face& f : faces) {
    // For the +x face c is (0.5, 0, 0), u is (0, 0.5, 0) and v is (0, 0, 0.5), so the first corner
    // is (0.5, -0.5, -0.5). Going along u before v makes the quad's normal come out as n.
    const Vec3 c = f.n * 0.5f, u = f.u * 0.5f, v = f.v * 0.5f;
    b.FlatQuad(c - u - v, c + u - v, c + u + v, c - u + v);
  }
  // A member of a local object is not moved on return by itself; without the explicit move the
  // vertex arrays would be copied.
  return std::move(b.m);
}

// Latitude-longitude sphere; `stretch` > 0 pulls the two hemispheres apart
// along y, with a cylinder band between them (a capsule).
Mesh BuildRoundY(float radius, float stretch, int segments, int rings) {
  Builder b;
  struct Ring {
    float theta, offset;
  };
  std::vector<Ring> list;
  // An even ring count puts a row exactly on the equator, where the two halves are split.
  const int half = rings / 2;
  for (int j = 0; j <= half; ++j) list.push_back({kPi * static_cast<float>(j) / rings, stretch});
  // With a stretch the equator row is listed twice, once per offset, and the quads between the two
  // copies form the straight band. With 8 rings that gives 10 rows; without a stretch the lower
  // half starts one row later and there are 9.
  const int firstLower = stretch > 0 ? half : half + 1;
  for (int j = firstLower; j <= rings; ++j) list.push_back({kPi * static_cast<float>(j) / rings, -stretch});
  std::vector<std::vector<uint32_t>> grid;
  for (size_t j = 0; j < list.size(); ++j) {
    const float y0 = math::Cos(list[j].theta), r0 = math::Sin(list[j].theta);
    grid.emplace_back();
    // The last column repeats the first one's position with u = 1. Sharing the vertices instead
    // would make the final strip run its texture backwards from near 1 to 0.
    for (int i = 0; i <= segments; ++i) {
      const float phi = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
      const Vec3 n(r0 * math::Cos(phi), y0, r0 * math::Sin(phi));
      // The offset moves the position but not the normal, so the band of a capsule is shaded as a
      // straight wall.
      const Vec3 p = n * radius + Vec3(0, list[j].offset, 0);
      grid.back().push_back(b.Vertex(
          p, n, Vec2(static_cast<float>(i) / segments, static_cast<float>(j) / (list.size() - 1))));
    }
  }
  // Joins neighbouring rows with two triangles per cell. At the poles a whole row shrinks to a
  // point, so one triangle of each cell there has no area.
  for (size_t j = 0; j + 1 < grid.size(); ++j)
    for (size_t i = 0; i < static_cast<size_t>(segments); ++i) {
      const uint32_t a = grid[j][i], bb = grid[j][i + 1], c = grid[j + 1][i + 1], d = grid[j + 1][i];
      b.Tri(a, bb, c);
      b.Tri(a, c, d);
    }
  return std::move(b.m);
}

// Radius 0.5 and height 1 along y. Each segment adds ten vertices of its own, four for the side
// and six for the caps, because the side and the caps need different normals at the same rim. The
// side normals are radial and equal for neighbouring segments, so the wall looks round.
Mesh BuildCylinder(int segments) {
  Builder b;
  const float r = 0.5f, h = 0.5f;
  for (int i = 0; i < segments; ++i) {
    const float a0 = 2 * kPi * static_cast<float>(i) / segments;
    const float a1 = 2 * kPi * static_cast<float>(i + 1) / segments;
    const Vec3 n0(math::Cos(a0), 0, math::Sin(a0)), n1(math::Cos(a1), 0, math::Sin(a1));
    const Vec3 p0 = n0 * r, p1 = n1 * r;
    const float u0 = static_cast<float>(i) / segments, u1 = static_cast<float>(i + 1) / segments;
    const uint32_t a = b.Vertex(p0 + Vec3(0, -h, 0), n0, Vec2(u0, 0));
    const uint32_t bb = b.Vertex(p0 + Vec3(0, h, 0), n0, Vec2(u0, 1));
    const uint32_t c = b.Vertex(p1 + Vec3(0, h, 0), n1, Vec2(u1, 1));
    const uint32_t d = b.Vertex(p1 + Vec3(0, -h, 0), n1, Vec2(u1, 0));
    b.Tri(a, bb, c);
    b.Tri(a, c, d);
    // Caps.
    const Vec3 top(0, h, 0), bottom(0, -h, 0);
    const uint32_t t0 = b.Vertex(top, Vec3(0, 1, 0), Vec2(0.5f, 0.5f));
    const uint32_t t1 = b.Vertex(p1 + top, Vec3(0, 1, 0), Vec2(0.5f + n1.x / 2, 0.5f + n1.z / 2));
    const uint32_t t2 = b.Vertex(p0 + top, Vec3(0, 1, 0), Vec2(0.5f + n0.x / 2, 0.5f + n0.z / 2));
    b.Tri(t0, t1, t2);
    // The rim points come in the opposite order to the top cap's, which turns this face downwards.
    const uint32_t q0 = b.Vertex(bottom, Vec3(0, -1, 0), Vec2(0.5f, 0.5f));
    const uint32_t q1 = b.Vertex(p0 + bottom, Vec3(0, -1, 0), Vec2(0.5f + n0.x / 2, 0.5f + n0.z / 2));
    const uint32_t q2 = b.Vertex(p1 + bottom, Vec3(0, -1, 0), Vec2(0.5f + n1.x / 2, 0.5f + n1.z / 2));
    b.Tri(q0, q1, q2);
  }
  return std::move(b.m);
}

// Built from flat triangles, so the facets show. Each segment adds one triangle up to the apex and
// one of the base, which is wound to face down.
Mesh BuildCone(int segments) {
  Builder b;
  const Vec3 apex(0, 0.5f, 0), centre(0, -0.5f, 0);
  for (int i = 0; i < segments; ++i) {
    const float a0 = 2 * kPi * static_cast<float>(i) / segments;
    const float a1 = 2 * kPi * static_cast<float>(i + 1) / segments;
    const Vec3 p0(0.5f * math::Cos(a0), -0.5f, 0.5f * math::Sin(a0));
    const Vec3 p1(0.5f * math::Cos(a1), -0.5f, 0.5f * math::Sin(a1));
    b.FlatTri(p0, apex, p1);
    b.FlatTri(centre, p0, p1);
  }
  return std::move(b.m);
}

// The ring lies flat around the y axis: R reaches from the centre to the middle of the tube, and r
// is the tube's own radius. Both directions have one extra row of vertices so the texture can
// close, and it repeats four times around the ring.
Mesh BuildTorus(float R, float r, int segments, int sides) {
  Builder b;
  std::vector<std::vector<uint32_t>> grid(static_cast<size_t>(segments) + 1);
  for (int i = 0; i <= segments; ++i) {
    const float u = 2 * kPi * static_cast<float>(i) / segments;
    for (int j = 0; j <= sides; ++j) {
      const float v = 2 * kPi * static_cast<float>(j) / sides;
      const Vec3 n(math::Cos(v) * math::Cos(u), math::Sin(v), math::Cos(v) * math::Sin(u));
      const Vec3 p((R + r * math::Cos(v)) * math::Cos(u), r * math::Sin(v),
                   (R + r * math::Cos(v)) * math::Sin(u));
      grid[static_cast<size_t>(i)].push_back(
          b.Vertex(p, n, Vec2(static_cast<float>(i) / segments * 4, static_cast<float>(j) / sides)));
    }
  }
  for (int i = 0; i < segments; ++i)
    for (int j = 0; j < sides; ++j) {
      const auto I = static_cast<size_t>(i), J = static_cast<size_t>(j);
      const uint32_t a = grid[I][J], bb = grid[I][J + 1], c = grid[I + 1][J + 1], d = grid[I + 1][J];
      b.Tri(a, bb, c);
      b.Tri(a, c, d);
    }
  return std::move(b.m);
}

Mesh BuildCoin(float radius, float thickness, int segments) {
  // A cylinder along y, turned so that its axis runs along z.
  Mesh m = BuildCylinder(segments);
  const Vec4 face(1.0f, 0.93f, 0.45f, 1), rim(0.85f, 0.6f, 0.12f, 1);
  for (size_t i = 0; i < m.positions.size(); ++i) {
    Vec3 p = m.positions[i], n = m.normals[i];
    // The cylinder has radius 0.5 and height 1, so doubling the radius gives the right scale: for
    // a radius of 0.4, an x of 0.5 becomes 0.5 * 2 * 0.4 = 0.4.
    p = Vec3(p.x * 2 * radius, p.y * thickness, p.z * 2 * radius);
    // Before the turn a cap's normal has a y of 1 or -1 and the side's has 0, so this test tells
    // face from rim. It reads the unturned copy in n.
    m.colors[i] = std::abs(n.y) > 0.5f ? face : rim;
    // (x, y, z) -> (x, z, -y) is a rotation, so the winding stays outward.
    m.positions[i] = Vec3(p.x, p.z, -p.y);
    m.normals[i] = Vec3(n.x, n.z, -n.y);
  }
  return m;
}

Mesh BuildRock(int seed) {
  // A jittered icosahedron, flat shaded.
  const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
  std::vector<Vec3> v = {{-1, t, 0}, {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                         {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
  const int f[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                        {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                        {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                        {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  // The generator starts from the seed alone, so a given seed gives the same rock on each run.
  uint32_t state = 2166136261u ^ static_cast<uint32_t>(seed * 16777619);
  auto next = [&] {
    // A linear congruential step that relies on unsigned wrap-around. The result takes 16 bits
    // from above the lowest eight, which vary least in such a generator, and scales them to 0..1.
    state = state * 1664525u + 1013904223u;
    return static_cast<float>((state >> 8) & 0xFFFF) / 65535.0f;
  };
  // Each corner ends up 0.42 to 0.58 from the centre. The shared corners are moved before any face
  // is made, so neighbouring faces still meet without gaps.
  for (Vec3& p : v) p = glm::normalize(p) * (0.42f + 0.16f * next());
  for (Vec3& p : v) p.y *= 0.75f;  // rocks sit flatter than they are wide
  Builder b;
  for (auto& tri : f) {
    // The rock surrounds the origin, so the sum of a face's corners points outward and can be
    // compared with its normal.
    const Vec3 a = v[static_cast<size_t>(tri[0])];
    Vec3 c = v[static_cast<size_t>(tri[1])], d = v[static_cast<size_t>(tri[2])];
    // Whatever the table's order, wind each face so that it faces outward.
    if (glm::dot(glm::cross(c - a, d - a), a + c + d) < 0) std::swap(c, d);
    b.FlatTri(a, c, d);
  }
  return std::move(b.m);
}

Mesh BuildFrond() {
  Builder b;
  // Four segments read as a curved leaf at the distances a frond is seen from;
  // the many fronds along the slide are a large share of the scenery's vertices.
  const int n = 4;
  const Vec4 dark(0.18f, 0.55f, 0.2f, 1), light(0.35f, 0.75f, 0.28f, 1);
  // A point of the leaf at step i: side 0 is the midrib, -1 and 1 are the edges. The leaf runs
  // from z = 0 to 1 and droops with the square of t, down to 0.45 at the tip. Edges hang 0.05
  // lower than the midrib, which folds the leaf slightly. The sine starts a little above zero so
  // the base already has some width, about 0.05 to each side.
  auto at = [&](int i, float side) {
    const float t = static_cast<float>(i) / n;
    const float w = 0.22f * math::Pow(math::Sin(kPi * std::min(1.0f, t * 0.95f + 0.05f)), 0.8f);
    return Vec3(side * w, -0.45f * t * t - (side != 0 ? 0.05f : 0.0f), t);
  };
  for (int i = 0; i < n; ++i)
    for (float side : {-1.0f, 1.0f}) {
      const Vec3 m0 = at(i, 0), m1 = at(i + 1, 0), e0 = at(i, side), e1 = at(i + 1, side);
      // Upper face first, then the underside, so it shows from both sides.
      if (side < 0) {
        // The left half is a mirror image of the right, so the corner order that faces up on one
        // side faces down on the other. Hence the two branches swap their orders.
        b.FlatQuad(m0, e0, e1, m1, light);
        b.FlatQuad(m0, m1, e1, e0, dark);
      } else {
        b.FlatQuad(m0, m1, e1, e0, light);
        b.FlatQuad(m0, e0, e1, m1, dark);
      }
    }
  return std::move(b.m);
}


}  // namespace

// Returns the mesh stored under the key, or builds and stores it. On a hit the build function is
// not called, so two shapes using one key would both get the first. The mesh is stored only after
// the build has finished.
MeshPtr Cached(const std::string& key, const std::function<Mesh()>& build) {
  auto& cache = Cache();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  MeshPtr m = std::make_shared<const Mesh>(build());
  cache.emplace(key, m);
  return m;
}

size_t CacheSize() { return Cache().size(); }

MeshPtr Box() { return Cached("box", BuildBox); }
// Diameter 1, like the box's side, so an object's scale is its size. It has 135 vertices.
MeshPtr Sphere() {
  return Cached("sphere", [] { return BuildRoundY(0.5f, 0, 14, 8); });
}
// The sphere's shape with far fewer vertices, 40 instead of 135.
MeshPtr Pebble() {
  return Cached("pebble", [] { return BuildRoundY(0.5f, 0, 7, 4); });
}
MeshPtr Cylinder() {
  return Cached("cylinder", [] { return BuildCylinder(14); });
}
// Half as many sides as Cylinder, so 70 vertices instead of 140.
MeshPtr Pole() {
  return Cached("pole", [] { return BuildCylinder(7); });
}
MeshPtr Cone() {
  return Cached("cone", [] { return BuildCone(10); });
}
// A unit square in the xz plane, wound so that its normal is +y.
MeshPtr QuadUp() {
  return Cached("quad_up", [] {
    Builder b;
    b.FlatQuad({-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f});
    return std::move(b.m);
  });
}
// A unit square in the xy plane whose normal points towards -z.
MeshPtr QuadFront() {
  return Cached("quad_front", [] {
    Builder b;
    b.FlatQuad({-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0});
    return std::move(b.m);
  });
}

// The height includes both round ends. For radius 0.5 and height 2 the halves move apart by 2 / 2
// - 0.5 = 0.5, so the tips reach y = 1 and -1. A height of no more than twice the radius gives a
// plain sphere. The key holds six decimals, so sizes that differ only beyond them share one mesh.
MeshPtr Capsule(float radius, float height) {
  const std::string key = "capsule:" + std::to_string(radius) + ":" + std::to_string(height);
  return Cached(key, [=] {
    return BuildRoundY(radius, std::max(0.0f, height / 2 - radius), 12, 8);
  });
}

MeshPtr Torus(float majorRadius, float minorRadius, int segments, int sides) {
  const std::string key = "torus:" + std::to_string(majorRadius) + ":" +
                          std::to_string(minorRadius) + ":" + std::to_string(segments) + ":" +
                          std::to_string(sides);
  return Cached(key, [=] { return BuildTorus(majorRadius, minorRadius, segments, sides); });
}

MeshPtr Coin(float radius, float thickness) {
  const std::string key = "coin:" + std::to_string(radius) + ":" + std::to_string(thickness);
  return Cached(key, [=] { return BuildCoin(radius, thickness, 16); });
}

MeshPtr Rock(int seed) {
  return Cached("rock:" + std::to_string(seed), [=] { return BuildRock(seed); });
}

MeshPtr Frond() { return Cached("frond", BuildFrond); }

// Turns waypoints into a smooth curve through them, with a unit direction and the distance
// travelled at each sample. Waypoints within 0.001 of the last one kept are dropped, since a
// segment without length has no direction. No waypoints give an empty result, and a single one
// gives one sample heading along +z. The spacing divides a length and must be above zero.
CurveSamples SampleCurve(const std::vector<Vec3>& waypoints, float spacing) {
  CurveSamples out;
  std::vector<Vec3> pts;
  for (const Vec3& p : waypoints)
    if (pts.empty() || glm::length(p - pts.back()) > 1e-3f) pts.push_back(p);
  if (pts.empty()) return out;
  if (pts.size() == 1) {
    out.points = pts;
    out.tangents = {Vec3(0, 0, 1)};
    out.distance = {0};
    return out;
  }
  const size_t n = pts.size();
  // A Catmull-Rom segment needs a neighbour on either side. At the ends one is made up by
  // mirroring: for points at z = 0 and 10, the one before lies at z = -10.
  const Vec3 before = 2.0f * pts[0] - pts[1];
  const Vec3 after = 2.0f * pts[n - 1] - pts[n - 2];
  // The index is signed because the first segment asks for point -1.
  auto control = [&](long i) -> const Vec3& {
    if (i < 0) return before;
    if (i >= static_cast<long>(n)) return after;
    return pts[static_cast<size_t>(i)];
  };
  for (size_t s = 0; s + 1 < n; ++s) {
    const long i = static_cast<long>(s);
    const CatmullRomSegment seg(control(i - 1), control(i), control(i + 1), control(i + 2));
    const float chord = glm::length(pts[s + 1] - pts[s]);
    // Rounds up, so a chord of 10.2 at spacing 1 gets 11 steps. The curve may be longer than its
    // chord, so the real spacing is only approximate.
    const int k = std::clamp(static_cast<int>(std::ceil(chord / spacing)), 1, 4096);
    // Leaves out the segment's end, which is the next segment's start. The very last point is
    // added after the loop.
    for (int j = 0; j < k; ++j) out.points.push_back(seg.At(static_cast<float>(j) / k));
  }
  out.points.push_back(pts[n - 1]);
  const size_t last = out.points.size() - 1;
  out.tangents.resize(out.points.size());
  out.distance.resize(out.points.size());
  for (size_t i = 0; i <= last; ++i) {
    const Vec3& a = out.points[i == 0 ? 0 : i - 1];
    const Vec3& b = out.points[i == last ? last : i + 1];
    // The direction runs from the previous sample to the next, or one-sided at the ends. The
    // previous tangent is handed over as the fallback for neighbours that coincide, so the samples
    // must be handled in order.
    out.tangents[i] = SafeNormalize(b - a, i > 0 ? out.tangents[i - 1] : Vec3(0, 0, 1));
    out.distance[i] = i == 0 ? 0 : out.distance[i - 1] + glm::length(out.points[i] - out.points[i - 1]);
  }
  return out;
}

// Drops samples a straight line can stand in for. From each kept sample it reaches as far ahead as
// fits allows, then continues from there. On a straight run with samples 1 apart and a span of 4,
// samples 0 to 10 shrink to 0, 4, 8 and 10. The kept ones retain their original distances, so
// texture coordinates based on them do not shift.
CurveSamples ThinCurve(const CurveSamples& dense, float tolerance, float maxTurnDegrees, float maxSpan) {
  const size_t n = dense.points.size();
  if (n <= 2) return dense;
  const float minCos = math::Cos(glm::radians(maxTurnDegrees));
  // Whether every sample strictly between a and b lies within tolerance of
  // the chord a-b, the tangent turning little, over a short enough span.
  auto fits = [&](size_t a, size_t b) {
    // (A hair of slack: sums of unit steps come out a rounding error over.)
    if (dense.distance[b] - dense.distance[a] > maxSpan * 1.0001f) return false;
    if (glm::dot(dense.tangents[a], dense.tangents[b]) < minCos) return false;
    const Vec3 pa = dense.points[a], ab = dense.points[b] - pa;
    const float len2 = glm::dot(ab, ab);
    for (size_t j = a + 1; j < b; ++j) {
      const Vec3 ap = dense.points[j] - pa;
      // Finds the nearest point on the chord. If both ends coincide, the distance to that one
      // point is measured instead.
      const float t = len2 > 0 ? std::clamp(glm::dot(ap, ab) / len2, 0.0f, 1.0f) : 0.0f;
      if (glm::length(ap - ab * t) > tolerance) return false;
    }
    return true;
  };
  CurveSamples out;
  auto keep = [&](size_t i) {
    out.points.push_back(dense.points[i]);
    out.tangents.push_back(dense.tangents[i]);
    out.distance.push_back(dense.distance[i]);
  };
  keep(0);
  for (size_t a = 0; a + 1 < n;) {
    // The next sample is accepted without a test, so the loop always advances and the last sample
    // is always kept.
    size_t b = a + 1;
    while (b + 1 < n && fits(a, b + 1)) ++b;
    keep(b);
    a = b;
  }
  return out;
}

// Returns the walls in pieces, and the water in one mesh. Both are cached under the key, so it
// must stand for the waypoints and the profile together.
ChannelMeshes Channel(const std::string& key, const std::vector<Vec3>& waypoints,
                      const ChannelProfile& pr) {
  ChannelMeshes out;
  {
    auto& cache = Cache();
    // The water is stored last, after the pieces, so finding it means the whole channel was built.
    // The pieces are numbered from 0 without gaps, and the first missing number ends the list.
    auto w = cache.find("channel_water:" + key);
    if (w != cache.end()) {
      for (int piece = 0;; ++piece) {
        auto s = cache.find("channel_shell:" + key + ":" + std::to_string(piece));
        if (s == cache.end()) break;
        out.shell.push_back(s->second);
      }
      out.water = w->second;
      return out;
    }
  }
  // Rows wherever the curve bends, few along its straight runs: the software
  // renderer's time goes with the vertices, and the channel has the most.
  const CurveSamples curve = ThinCurve(SampleCurve(waypoints, 1.0f), 0.01f, 2.5f, 4.0f);

  // Inner cross-section: a squarish U (superellipse) from the left wall's top
  // down over the floor and up to the right wall's top.
  struct P2 {
    Vec2 p, n;  // position and normal (into the channel) in the frame
    float u;    // distance along the profile
  };
  std::vector<P2> inner;
  const int K = 18;
  for (int k = 0; k <= K; ++k) {
    const float phi = -kPi / 2 + kPi * static_cast<float>(k) / K;
    const float s = math::Sin(phi), c = std::abs(math::Cos(phi));
    // The square roots make a fourth-power superellipse, with a flatter floor and steeper walls
    // than a half circle. At phi = 30 degrees x is already 0.71 of the half width, while y has
    // risen only about 0.07 of the wall's height.
    const float x = pr.halfWidth * (s < 0 ? -1.0f : 1.0f) * std::sqrt(std::abs(s));
    const float y = pr.bottom + (pr.wallTop - pr.bottom) * (1 - std::sqrt(c));
    inner.push_back({Vec2(x, y), Vec2(0), 0});
  }
  for (size_t k = 0; k < inner.size(); ++k) {
    const Vec2 a = inner[k == 0 ? 0 : k - 1].p, b = inner[k + 1 < inner.size() ? k + 1 : k].p;
    const Vec2 t = glm::normalize(b - a);
    // A quarter turn to the left of the direction of travel: going right along the floor gives up,
    // and going down the left wall gives right, both into the channel.
    inner[k].n = Vec2(-t.y, t.x);
    inner[k].u = k == 0 ? 0 : inner[k - 1].u + glm::length(inner[k].p - inner[k - 1].p);
  }

  auto frame = [&](size_t i, Vec3& right, Vec3& up) {
    const Vec3 t = curve.tangents[i];
    // Right is kept level whatever the slope, so the channel never rolls sideways. A vertical
    // tangent has no level right of its own, which is what the fallback is for.
    right = SafeNormalize(glm::cross(Vec3(0, 1, 0), t), Vec3(1, 0, 0));
    up = glm::cross(t, right);
  };

  // Sweeps one polyline of the profile along the curve. `facing` +1 keeps the
  // given normals (faces towards them), -1 turns them round.
  const Vec4 wallColor(0.55f, 0.82f, 1.0f, 1), rimColor(1, 1, 1, 1), outsideColor(0.86f, 0.94f, 1.0f, 1);
  Builder shell;
  size_t firstRow = 0, lastRow = 0;  // the rows of the piece being built, inclusive
  auto sweep = [&](const std::vector<P2>& prof, float facing, const Vec4& color, bool tintByHeight) {
    const size_t rows = lastRow - firstRow + 1, cols = prof.size();
    // Taken before the new vertices are added, because several sweeps share one builder and
    // indices must start after the earlier ones.
    const uint32_t base = static_cast<uint32_t>(shell.m.positions.size());
    for (size_t i = firstRow; i <= lastRow; ++i) {
      Vec3 right, up;
      frame(i, right, up);
      for (const P2& q : prof) {
        const Vec3 p = curve.points[i] + right * q.p.x + up * q.p.y;
        const Vec3 n = glm::normalize(right * q.n.x + up * q.n.y) * facing;
        Vec4 col = color;
        if (tintByHeight) {
          // Lighter towards the rims: a painted stripe along the top of the walls.
          const float h = (q.p.y - pr.bottom) / (pr.wallTop - pr.bottom);
          col = h > 0.82f ? Vec4(1, 1, 1, 1) : color;
        }
        // The distance runs on from the curve's start, not the piece's, so the texture continues
        // across the joints.
        shell.Vertex(p, n, Vec2(q.u / 2.0f, curve.distance[i] / 4.0f), col);
      }
    }
    for (size_t i = 0; i + 1 < rows; ++i)
      for (size_t k = 0; k + 1 < cols; ++k) {
        const uint32_t a = base + static_cast<uint32_t>(i * cols + k);
        const uint32_t b = a + 1;
        const uint32_t d = base + static_cast<uint32_t>((i + 1) * cols + k);
        const uint32_t c = d + 1;
        // Turning the normals round is not enough: the triangles must be wound the other way too,
        // so that both agree on the visible side.
        if (facing > 0) {
          shell.Tri(a, d, c);
          shell.Tri(a, c, b);
        } else {
          shell.Tri(a, b, c);
          shell.Tri(a, c, d);
        }
      }
  };

  // Outer surface: the inner profile pushed out by the shell thickness. It is
  // only ever seen from a distance, in one flat colour, so every third point
  // of the profile does: a third fewer triangles for the software renderer.
  std::vector<P2> outer;
  for (size_t k = 0; k < inner.size(); ++k)
    if (k % 3 == 0 || k + 1 == inner.size()) outer.push_back(inner[k]);
  // The normals point into the channel, so subtracting them moves the points outward.
  for (P2& q : outer) q.p -= q.n * pr.thickness;
  const Vec2 upN(0, 1);
  // Both rims are listed from left to right, the order in which sweep produces faces that look up.
  std::vector<P2> rimLeft = {{outer.front().p, upN, 0}, {inner.front().p, upN, pr.thickness}};
  std::vector<P2> rimRight = {{inner.back().p, upN, 0}, {outer.back().p, upN, pr.thickness}};
  // The outer edge was pushed along a normal that is not quite level. It takes the inner edge's
  // height, so the rim is flat and matches its upward normal.
  rimLeft[0].p.y = rimLeft[1].p.y;
  rimRight[1].p.y = rimRight[0].p.y;

  // Pieces of about kChannelPieceLength, each sharing its first row with the
  // previous piece's last, so the surface stays closed.
  const size_t rowCount = curve.points.size();
  int piece = 0;
  for (firstRow = 0; firstRow + 1 < rowCount; firstRow = lastRow, ++piece) {
    // A piece spans at least two rows, so the loop always moves on. It closes at the first row
    // that reaches the piece length and can run over by part of a row step. A curve with fewer
    // than two rows yields no pieces.
    lastRow = firstRow + 1;
    while (lastRow + 1 < rowCount &&
           curve.distance[lastRow] - curve.distance[firstRow] < kChannelPieceLength)
      ++lastRow;
    // Starts empty for each piece, since the sweeps only append and the last mesh was moved out.
    shell = Builder{};
    sweep(inner, 1, wallColor, true);
    sweep(outer, -1, outsideColor, false);
    sweep(rimLeft, 1, rimColor, false);
    sweep(rimRight, 1, rimColor, false);
    out.shell.push_back(Cached("channel_shell:" + key + ":" + std::to_string(piece),
                               [&] { return std::move(shell.m); }));
  }

  // The water strip, a little above the floor, across the lanes. The path's
  // right vector is level, so the strip is flat across: one quad per row.
  out.water = Cached("channel_water:" + key, [&] {
    Builder w;
    const int cols = 1;
    const size_t rows = curve.points.size();
    for (size_t i = 0; i < rows; ++i) {
      Vec3 right, up;
      frame(i, right, up);
      for (int k = 0; k <= cols; ++k) {
        const float x = -pr.waterHalfWidth + 2 * pr.waterHalfWidth * static_cast<float>(k) / cols;
        // Here u runs along the slide, repeating every 6 units, and v goes once across, unlike on
        // the shell, where v runs along it.
        w.Vertex(curve.points[i] + right * x + up * pr.waterLift, up,
                 Vec2(curve.distance[i] / 6.0f, static_cast<float>(k) / cols));
      }
    }
    const uint32_t C = static_cast<uint32_t>(cols + 1);
    for (uint32_t i = 0; i + 1 < rows; ++i)
      for (uint32_t k = 0; k < static_cast<uint32_t>(cols); ++k) {
        const uint32_t a = i * C + k, b = a + 1, d = (i + 1) * C + k, c = d + 1;
        w.Tri(a, d, c);
        w.Tri(a, c, b);
      }
    return std::move(w.m);
  });
  return out;
}

// The corners may differ in height, but the single normal comes from three of them, so the quad
// should be flat. It faces up when left, right, near and far are as named for a view along +z.
MeshPtr GroundQuad(const std::string& key, Vec3 nearLeft, Vec3 nearRight, Vec3 farLeft,
                   Vec3 farRight, float tile) {
  return Cached("ground:" + key, [=] {
    Builder b;
    const Vec3 n = glm::normalize(glm::cross(farLeft - nearLeft, nearRight - nearLeft));
    // Texture coordinates come from the corners' own x and z, so adjoining quads with the same
    // tile size continue each other's pattern. With a tile of 10, an x of 25 gives 2.5 repeats.
    auto uv = [&](const Vec3& p) { return Vec2(p.x / tile, p.z / tile); };
    const uint32_t a = b.Vertex(nearLeft, n, uv(nearLeft));
    const uint32_t bb = b.Vertex(farLeft, n, uv(farLeft));
    const uint32_t c = b.Vertex(farRight, n, uv(farRight));
    const uint32_t d = b.Vertex(nearRight, n, uv(nearRight));
    b.Tri(a, bb, c);
    b.Tri(a, c, d);
    return std::move(b.m);
  });
}

}  // namespace flume::meshes
