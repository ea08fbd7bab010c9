#include "platform/PhysicsShapes.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btContinuousConvexCollision.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

namespace flume::physics_detail {

namespace {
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

namespace {
bool BothSpheres(const btConvexShape& a, const btConvexShape& b) {
  return a.getShapeType() == SPHERE_SHAPE_PROXYTYPE && b.getShapeType() == SPHERE_SHAPE_PROXYTYPE;
}
}  // namespace

bool Overlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
             const btTransform& tb) {
  if (BothSpheres(a, b)) {
    const btScalar r = static_cast<const btSphereShape&>(a).getRadius() +
                       static_cast<const btSphereShape&>(b).getRadius() + kContactSlop;
    return ta.getOrigin().distance2(tb.getOrigin()) <= r * r;
  }
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver epa;
  btGjkPairDetector gjk(&a, &b, &simplex, &epa);
  btGjkPairDetector::ClosestPointInput in;
  in.m_transformA = ta;
  in.m_transformB = tb;
  btPointCollector out;
  gjk.getClosestPoints(in, out, nullptr);
  // Separated shapes always give GJK a closest distance; no answer at all
  // only happens deep inside one another.
  return !out.m_hasResult || out.m_distance <= kContactSlop;
}

btScalar Sweep(const btConvexShape& a, const btTransform& from, const btTransform& to,
               const btConvexShape& b, const btTransform& tb) {
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver epa;
  btContinuousConvexCollision cast(&a, &b, &simplex, &epa);
  btConvexCast::CastResult result;
  if (!cast.calcTimeOfImpact(from, to, tb, tb, result)) return -1;
  if (!(result.m_fraction >= 0 && result.m_fraction <= 1)) return -1;
  return result.m_fraction;
}

}  // namespace flume::physics_detail
