#pragma once
// Private helpers of the physics world: Bullet shapes built from volume
// components, conversions, and the exact overlap and sweep queries used for
// trigger reports.

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include <btBulletCollisionCommon.h>

#include "platform/Math.h"
#include "platform/Physics.h"

namespace flume::physics_detail {

// Two volumes closer than this count as touching. The sweep stops at the same
// distance, so a sweep hit and an overlap test agree.
inline constexpr btScalar kContactSlop = btScalar(1e-3);
// A cheap distance farther than this from kContactSlop settles a contact
// question by itself; closer, GJK decides, as it always did. Far above what
// GJK and the cheap one can differ by.
inline constexpr btScalar kSureMargin = btScalar(1e-2);

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 ToVec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat ToQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// The authored description of a volume, as read from its component.
struct ShapeKey {
  VolumeShape shape = VolumeShape::Box;
  Vec3 center{0};
  Vec3 size{1};
  float radius = 0.5f;
  float height = 2;
  bool isTrigger = false;

  static ShapeKey Of(const Collider& c) {
    return {c.shape.get(), c.center.get(), c.size.get(), c.radius.get(), c.height.get(), c.isTrigger.get()};
  }
  friend bool operator==(const ShapeKey&, const ShapeKey&) = default;
};

// The size of a volume in the world: the authored size times the absolute
// world scale (a mirrored volume has the same size as the unmirrored one).
struct ShapeDims {
  VolumeShape shape = VolumeShape::Box;
  Vec3 half{0.5f};       // box half extents
  float radius = 0.5f;   // sphere, capsule
  float halfHeight = 0;  // capsule: half the length of its straight part

  static ShapeDims Of(const ShapeKey& key, const Vec3& worldScale);
  friend bool operator==(const ShapeDims&, const ShapeDims&) = default;
};

std::unique_ptr<btConvexShape> MakeShape(const ShapeDims& dims);

// The volumes' shapes, one per size: Bullet reads a shape without changing
// it, so volumes of the same size share one (a patch's coins and hurdles come
// in a few sizes, and a volume of a size seen before costs no allocation).
// A shape nobody uses is kept for the next volume of its size, up to a few
// dozen of them.
class ShapeCache {
 public:
  struct Entry {
    std::unique_ptr<btConvexShape> shape;
    btScalar boundRadius = 0;  // of the shape's bounding sphere
    size_t users = 0;
  };
  // The shape of that size, made if there is none; Release it when done.
  Entry* Acquire(const ShapeDims& dims);
  // One more user of an entry already held; Release it when done.
  void Retain(Entry* e);
  void Release(Entry* e);
  size_t size() const { return entries_.size(); }

  static constexpr size_t kKeptUnused = 64;

 private:
  using Bits = std::array<uint32_t, 6>;  // the size, bit for bit
  struct Hash {
    size_t operator()(const Bits& b) const;
  };
  std::unordered_map<Bits, Entry, Hash> entries_;
  size_t unused_ = 0;
};

// True when the two volumes overlap or touch.
bool Overlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
             const btTransform& tb);

// Bounds of the distance between a capsule and a box (either way round),
// negative when they overlap: lo <= distance <= hi, within rounding; hi - lo
// is under a thousandth of the capsule's length, or up to half of it when lo
// is above 1. False for other pairs. A small fraction of what GJK costs on
// the same pair.
bool CapsuleBoxDistance(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                        const btTransform& tb, btScalar& lo, btScalar& hi);

// True when a capsule and a box (either way round) overlap by more than
// kSureMargin at the capsule's centre alone: a few instructions, and then
// GJK and CapsuleBoxDistance say they touch too. False for other pairs, or
// when that is not enough to tell.
bool SurelyTouching(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                    const btTransform& tb);

// Moves a from `from` to `to` (linear and angular) against b standing at tb.
// Returns the fraction of the motion at which they first touch, or -1.
btScalar Sweep(const btConvexShape& a, const btTransform& from, const btTransform& to,
               const btConvexShape& b, const btTransform& tb);

inline bool AabbOverlap(const btVector3& amin, const btVector3& amax, const btVector3& bmin,
                        const btVector3& bmax) {
  return amin.x() <= bmax.x() && amax.x() >= bmin.x() && amin.y() <= bmax.y() &&
         amax.y() >= bmin.y() && amin.z() <= bmax.z() && amax.z() >= bmin.z();
}

}  // namespace flume::physics_detail
