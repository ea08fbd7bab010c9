#pragma once
// The smooth curve through waypoints that the path mover follows. The slide's
// channel is swept along the same curve, so both use this one definition.

#include <algorithm>
#include <cmath>

#include "platform/Math.h"

namespace flume {

// One centripetal Catmull-Rom segment between p1 and p2 (Barry-Goldman form):
// no cusps or self-crossings where waypoints are unevenly spaced.
struct CatmullRomSegment {
  Vec3 p0, p1, p2, p3;
  float t0, t1, t2, t3;

  CatmullRomSegment(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d)
      : p0(a), p1(b), p2(c), p3(d) {
    auto knot = [](const Vec3& x, const Vec3& y) {
      return std::max(std::sqrt(glm::length(y - x)), 1e-4f);
    };
    t0 = 0;
    t1 = t0 + knot(p0, p1);
    t2 = t1 + knot(p1, p2);
    t3 = t2 + knot(p2, p3);
  }

  Vec3 At(float u) const {  // u in [0, 1] from p1 to p2
    const float t = t1 + (t2 - t1) * u;
    const Vec3 a1 = (t1 - t) / (t1 - t0) * p0 + (t - t0) / (t1 - t0) * p1;
    const Vec3 a2 = (t2 - t) / (t2 - t1) * p1 + (t - t1) / (t2 - t1) * p2;
    const Vec3 a3 = (t3 - t) / (t3 - t2) * p2 + (t - t2) / (t3 - t2) * p3;
    const Vec3 b1 = (t2 - t) / (t2 - t0) * a1 + (t - t0) / (t2 - t0) * a2;
    const Vec3 b2 = (t3 - t) / (t3 - t1) * a2 + (t - t1) / (t3 - t1) * a3;
    return (t2 - t) / (t2 - t1) * b1 + (t - t1) / (t2 - t1) * b2;
  }
};

inline Vec3 SafeNormalize(const Vec3& v, const Vec3& fallback) {
  const float len = glm::length(v);
  return len > 1e-6f ? v / len : fallback;
}

}  // namespace flume
