#include "platform/PhysicsShapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include <BulletCollision/NarrowPhaseCollision/btContinuousConvexCollision.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

namespace flume::physics_detail {

namespace {
// A capsule at least this far from a box is told apart by a loose bound.
constexpr btScalar kFarEnough = 1;
// A volume scaled to nothing still exists as a tiny one.
constexpr float kMinExtent = 1e-4f;

float Finite(float v) { return std::isfinite(v) ? std::abs(v) : 0.0f; }
}  // namespace

ShapeDims ShapeDims::Of(const ShapeKey& key, const Vec3& worldScale) {
  const Vec3 s(Finite(worldScale.x), Finite(worldScale.y), Finite(worldScale.z));
  ShapeDims d;
  d.shape = key.shape;
  switch (key.shape) {
    case VolumeShape::Box:
      d.half = Vec3(std::max(kMinExtent, 0.5f * Finite(key.size.x) * s.x),
                    std::max(kMinExtent, 0.5f * Finite(key.size.y) * s.y),
                    std::max(kMinExtent, 0.5f * Finite(key.size.z) * s.z));
      d.radius = 0;
      break;
    case VolumeShape::Sphere:
      d.half = Vec3(0);
      d.radius = std::max(kMinExtent, Finite(key.radius) * std::max({s.x, s.y, s.z}));
      break;
    case VolumeShape::Capsule: {
      d.half = Vec3(0);
      d.radius = std::max(kMinExtent, Finite(key.radius) * std::max(s.x, s.z));
      const float length = Finite(key.height) * s.y;
      d.halfHeight = std::max(0.0f, 0.5f * length - d.radius);
      break;
    }
  }
  return d;
}

std::unique_ptr<btConvexShape> MakeShape(const ShapeDims& d) {
  switch (d.shape) {
    case VolumeShape::Sphere:
      return std::make_unique<btSphereShape>(d.radius);
    case VolumeShape::Capsule:
      return std::make_unique<btCapsuleShape>(d.radius, 2 * d.halfHeight);
    case VolumeShape::Box:
      break;
  }
  return std::make_unique<btBoxShape>(ToBt(d.half));
}

size_t ShapeCache::Hash::operator()(const Bits& b) const {
  uint64_t h = 1469598103934665603ull;
  for (uint32_t w : b) h = (h ^ w) * 1099511628211ull;
  return static_cast<size_t>(h ^ (h >> 29));
}

ShapeCache::Entry* ShapeCache::Acquire(const ShapeDims& d) {
  Bits key{};
  const float words[5] = {d.half.x, d.half.y, d.half.z, d.radius, d.halfHeight};
  key[0] = static_cast<uint32_t>(d.shape);
  std::memcpy(&key[1], words, sizeof words);
  auto [it, made] = entries_.try_emplace(key);
  Entry& e = it->second;
  if (made) {
    e.shape = MakeShape(d);
    btVector3 centre;
    e.shape->getBoundingSphere(centre, e.boundRadius);
  } else if (e.users == 0) {
    --unused_;
  }
  ++e.users;
  return &e;
}

void ShapeCache::Retain(Entry* e) {
  if (e && e->users++ == 0) --unused_;
}

void ShapeCache::Release(Entry* e) {
  if (!e || e->users == 0 || --e->users > 0) return;
  if (++unused_ <= kKeptUnused) return;
  std::erase_if(entries_, [](const auto& kv) { return kv.second.users == 0; });
  unused_ = 0;
}

namespace {

bool IsSphere(const btConvexShape& s) { return s.getShapeType() == SPHERE_SHAPE_PROXYTYPE; }

// Distance from a world point to the shape at `pose`, negative inside.
// Exact for our three shapes, including Bullet's rounding of box edges by the
// collision margin, so it agrees with GJK on the same shapes.
btScalar PointDistance(const btConvexShape& s, const btTransform& pose, const btVector3& world) {
  const btVector3 p = pose.invXform(world);
  switch (s.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      return p.length() - static_cast<const btSphereShape&>(s).getRadius();
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& c = static_cast<const btCapsuleShape&>(s);
      const btScalar h = c.getHalfHeight();
      const btVector3 onAxis(0, btClamped(p.y(), -h, h), 0);
      return (p - onAxis).length() - c.getRadius();
    }
    default: {
      const auto& b = static_cast<const btBoxShape&>(s);
      const btVector3 core = b.getHalfExtentsWithoutMargin();
      const btVector3 q(std::abs(p.x()) - core.x(), std::abs(p.y()) - core.y(),
                        std::abs(p.z()) - core.z());
      const btVector3 outside(std::max(q.x(), btScalar(0)), std::max(q.y(), btScalar(0)),
                              std::max(q.z(), btScalar(0)));
      const btScalar inside = std::min(std::max({q.x(), q.y(), q.z()}), btScalar(0));
      return outside.length() + inside - b.getMargin();
    }
  }
}

// A golden-section search over [0, 1] for the least value of a convex g:
// each Narrow drops the side of the bracket the least value cannot lie in,
// at the cost of one more value of g.
struct GoldenBracket {
  static constexpr btScalar kGolden = btScalar(0.6180339887);
  btScalar left = 0, right = 1;
  btScalar x1 = right - kGolden, x2 = kGolden;
  btScalar g1, g2;

  template <class G>
  explicit GoldenBracket(G& g) : g1(g(x1)), g2(g(x2)) {}

  template <class G>
  void Narrow(G& g) {
    if (g1 < g2) {
      right = x2;
      x2 = x1;
      g2 = g1;
      x1 = right - kGolden * (right - left);
      g1 = g(x1);
    } else {
      left = x1;
      x1 = x2;
      g1 = g2;
      x2 = left + kGolden * (right - left);
      g2 = g(x2);
    }
  }
};

// A sphere of radius r moving from p0 to p1 against shape b. The distance
// along a straight path to a convex shape is convex, so a golden-section
// search finds its least value and a bisection the first touch.
btScalar SweepSphere(btScalar r, const btVector3& p0, const btVector3& p1, const btConvexShape& b,
                     const btTransform& tb) {
  const btScalar reach = r + kContactSlop;
  auto g = [&](btScalar s) { return PointDistance(b, tb, p0.lerp(p1, s)); };
  const btScalar g0 = g(0);
  if (g0 <= reach) return 0;
  // The distance changes no faster than the sphere moves: far at both ends
  // compared with the path length means it never comes within reach.
  const btScalar g1end = g(1);
  if (btScalar(0.5) * (g0 + g1end - p0.distance(p1)) > reach) return -1;
  GoldenBracket m(g);
  for (int i = 0; i < 40 && m.g1 > reach && m.g2 > reach; ++i) m.Narrow(g);
  btScalar inside;
  if (m.g1 <= reach)
    inside = m.x1;
  else if (m.g2 <= reach)
    inside = m.x2;
  else if (g1end <= reach)
    inside = 1;
  else
    return -1;
  // g(0) is out of reach and g(inside) within: the first touch lies between.
  btScalar out = 0;
  for (int i = 0; i < 30; ++i) {
    const btScalar mid = btScalar(0.5) * (out + inside);
    (g(mid) <= reach ? inside : out) = mid;
  }
  return inside;
}

// Signed distance from p to the box of half extents `core` about the origin,
// rounded by `margin` (as PointDistance for a box, in the box's frame).
btScalar LocalBoxDistance(const btVector3& core, btScalar margin, const btVector3& p) {
  const btVector3 q(std::abs(p.x()) - core.x(), std::abs(p.y()) - core.y(),
                    std::abs(p.z()) - core.z());
  const btVector3 outside(std::max(q.x(), btScalar(0)), std::max(q.y(), btScalar(0)),
                          std::max(q.z(), btScalar(0)));
  const btScalar inside = std::min(std::max({q.x(), q.y(), q.z()}), btScalar(0));
  return outside.length() + inside - margin;
}

// A capsule and a box, in either order, whose box has a proper core (one
// thinner than its margin has a core turned inside out: left to GJK).
struct CapsuleAndBox {
  const btCapsuleShape& capsule;
  const btTransform& tc;
  const btBoxShape& box;
  const btTransform& tbox;
};

std::optional<CapsuleAndBox> AsCapsuleAndBox(const btConvexShape& a, const btTransform& ta,
                                             const btConvexShape& b, const btTransform& tb) {
  const bool capsuleFirst =
      a.getShapeType() == CAPSULE_SHAPE_PROXYTYPE && b.getShapeType() == BOX_SHAPE_PROXYTYPE;
  if (!capsuleFirst &&
      !(b.getShapeType() == CAPSULE_SHAPE_PROXYTYPE && a.getShapeType() == BOX_SHAPE_PROXYTYPE))
    return std::nullopt;
  const auto& box = static_cast<const btBoxShape&>(capsuleFirst ? b : a);
  const btVector3 core = box.getHalfExtentsWithoutMargin();
  if (core.x() < 0 || core.y() < 0 || core.z() < 0) return std::nullopt;
  return CapsuleAndBox{static_cast<const btCapsuleShape&>(capsuleFirst ? a : b),
                       capsuleFirst ? ta : tb, box, capsuleFirst ? tb : ta};
}

}  // namespace

bool CapsuleBoxDistance(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                        const btTransform& tb, btScalar& lo, btScalar& hi) {
  const auto pair = AsCapsuleAndBox(a, ta, b, tb);
  if (!pair) return false;
  const auto& [capsule, tc, box, tbox] = *pair;
  // The capsule's axis in the box's frame.
  const btScalar h = capsule.getHalfHeight();
  const btVector3 axis = tc.getBasis().getColumn(capsule.getUpAxis());
  const btVector3 p0 = tbox.invXform(tc.getOrigin() - axis * h);
  const btVector3 p1 = tbox.invXform(tc.getOrigin() + axis * h);
  const btVector3 core = box.getHalfExtentsWithoutMargin();
  const btScalar margin = box.getMargin();
  auto g = [&](btScalar s) { return LocalBoxDistance(core, margin, p0.lerp(p1, s)); };
  const btScalar length = (p1 - p0).length();
  // Far off (most pairs asked about), the middle of the axis tells enough.
  const btScalar middle = g(btScalar(0.5)) - capsule.getRadius();
  if (middle - btScalar(0.5) * length > kFarEnough) {
    hi = middle;
    lo = middle - btScalar(0.5) * length;
    return true;
  }
  // The distance from a point moving along a line to a convex shape is
  // convex: a golden-section search keeps the least value between lo and hi
  // of the bracket. It changes no faster than the point moves, so the least
  // value is no lower than any value in the bracket less the bracket's length.
  GoldenBracket m(g);
  for (int i = 0; i < 16; ++i) m.Narrow(g);
  const btScalar best = std::min({m.g1, m.g2, g(0), g(1)});
  hi = best - capsule.getRadius();
  lo = std::min(m.g1, m.g2) - (m.right - m.left) * length - capsule.getRadius();
  lo = std::min(lo, hi);
  return true;
}

bool SurelyTouching(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                    const btTransform& tb) {
  const auto pair = AsCapsuleAndBox(a, ta, b, tb);
  if (!pair) return false;
  const auto& [capsule, tc, box, tbox] = *pair;
  // The centre lies on the capsule's axis: the capsule reaches its radius
  // around it, so its distance from the box bounds the capsule's.
  const btScalar centre = PointDistance(box, tbox, tc.getOrigin());
  return centre - capsule.getRadius() < kContactSlop - kSureMargin;
}

bool Overlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
             const btTransform& tb) {
  if (IsSphere(a))
    return PointDistance(b, tb, ta.getOrigin()) <=
           static_cast<const btSphereShape&>(a).getRadius() + kContactSlop;
  if (IsSphere(b))
    return PointDistance(a, ta, tb.getOrigin()) <=
           static_cast<const btSphereShape&>(b).getRadius() + kContactSlop;
  // No penetration solver: GJK alone tells overlap, and the depth is not needed.
  btVoronoiSimplexSolver simplex;
  btGjkPairDetector gjk(&a, &b, &simplex, nullptr);
  btGjkPairDetector::ClosestPointInput in;
  in.m_transformA = ta;
  in.m_transformB = tb;
  btPointCollector out;
  gjk.getClosestPoints(in, out, nullptr);
  // Separated shapes always give GJK a closest distance; it has no answer
  // only when their cores intersect.
  return !out.m_hasResult || out.m_distance <= kContactSlop;
}

btScalar Sweep(const btConvexShape& a, const btTransform& from, const btTransform& to,
               const btConvexShape& b, const btTransform& tb) {
  if (IsSphere(a))  // turning does not matter to a sphere
    return SweepSphere(static_cast<const btSphereShape&>(a).getRadius(), from.getOrigin(),
                       to.getOrigin(), b, tb);
  if (IsSphere(b)) {
    // No point of a moves farther than its path plus the turn times its
    // reach, so the distance to the sphere cannot shrink faster either.
    const btScalar rb = static_cast<const btSphereShape&>(b).getRadius() + kContactSlop;
    const btScalar d0 = PointDistance(a, from, tb.getOrigin()) - rb;
    if (d0 <= 0) return 0;
    const btScalar d1 = PointDistance(a, to, tb.getOrigin()) - rb;
    const btQuaternion turn = to.getRotation() * from.getRotation().inverse();
    const btScalar bound = from.getOrigin().distance(to.getOrigin()) +
                           turn.getAngleShortestPath() * a.getAngularMotionDisc();
    if (btScalar(0.5) * (d0 + d1 - bound) > 0) return -1;
  }
  // Starting inside gives no answer here; the caller tests the end poses.
  btVoronoiSimplexSolver simplex;
  btContinuousConvexCollision cast(&a, &b, &simplex, nullptr);
  btConvexCast::CastResult result;
  if (!cast.calcTimeOfImpact(from, to, tb, tb, result)) return -1;
  if (!(result.m_fraction >= 0 && result.m_fraction <= 1)) return -1;
  return result.m_fraction;
}

}  // namespace flume::physics_detail
