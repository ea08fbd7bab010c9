#include "platform/Math.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/PortableMath.h"

namespace flume {

Quat QuatIdentity() { return Quat(1, 0, 0, 0); }

// glm's angleAxis and slerp call the C library's sin and cos, which round
// differently from one platform to another; these are the same formulas on
// the portable functions.
Quat AngleAxis(float radians, const Vec3& axis) {
  float s, c;
  math::SinCos(radians * 0.5f, s, c);
  return Quat(c, axis.x * s, axis.y * s, axis.z * s);
}

Quat Slerp(const Quat& a, const Quat& bIn, float t) {
  Quat b = bIn;
  float cosTheta = glm::dot(a, b);
  if (cosTheta < 0) {
    b = -b;
    cosTheta = -cosTheta;
  }
  if (cosTheta > 1.0f - std::numeric_limits<float>::epsilon()) {
    // Nearly the same rotation: the sine below would be too small to divide by.
    return Quat(glm::mix(a.w, b.w, t), glm::mix(a.x, b.x, t), glm::mix(a.y, b.y, t),
                glm::mix(a.z, b.z, t));
  }
  const float angle = math::Acos(cosTheta);
  return (math::Sin((1.0f - t) * angle) * a + math::Sin(t * angle) * b) / math::Sin(angle);
}

Quat EulerToQuat(const Vec3& d) {
  const Vec3 r = glm::radians(d);
  const Quat qx = AngleAxis(r.x, Vec3(1, 0, 0));
  const Quat qy = AngleAxis(r.y, Vec3(0, 1, 0));
  const Quat qz = AngleAxis(r.z, Vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

float WrapDegrees(float deg) {
  // fmod leaves an angle under a turn as it is (the commonest case, and a
  // library call saved).
  float w = std::abs(deg) < 360.0f ? deg : std::fmod(deg, 360.0f);
  if (w < 0) w += 360.0f;
  if (w >= 360.0f) w -= 360.0f;  // fmod of a tiny negative can round up to 360
  return w;
}

float DeltaDegrees(float from, float to) {
  float d = std::fmod(to - from, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

Vec3 QuatToEuler(const Quat& qIn) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // R(row, col) = m[col][row]; R = Ry * Rx * Rz.
  auto R = [&](int row, int col) { return m[col][row]; };
  const float sx = std::clamp(-R(1, 2), -1.0f, 1.0f);
  float x, y, z;
  if (std::abs(sx) < 0.99999f) {
    x = math::Asin(sx);
    y = math::Atan2(R(0, 2), R(2, 2));
    z = math::Atan2(R(1, 0), R(1, 1));
  } else {
    // Gimbal lock: fold the roll into the yaw.
    x = sx > 0 ? kPi / 2 : -kPi / 2;
    y = math::Atan2(-R(2, 0), R(0, 0));
    z = 0;
  }
  return Vec3(WrapDegrees(glm::degrees(x)), WrapDegrees(glm::degrees(y)),
              WrapDegrees(glm::degrees(z)));
}

Quat QuatLerp(const Quat& a, const Quat& bIn, float t) {
  Quat b = bIn;
  if (glm::dot(a, b) < 0) b = -b;
  Quat r(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
         a.z + (b.z - a.z) * t);
  return glm::normalize(r);
}

Quat LookRotation(const Vec3& forwardIn, const Vec3& upIn) {
  float len = glm::length(forwardIn);
  if (len < 1e-6f) return QuatIdentity();
  Vec3 f = forwardIn / len;
  Vec3 right = glm::cross(upIn, f);
  if (glm::length(right) < 1e-6f) right = glm::cross(Vec3(0, 0, 1), f);
  if (glm::length(right) < 1e-6f) right = Vec3(1, 0, 0);
  right = glm::normalize(right);
  Vec3 up = glm::cross(f, right);
  glm::mat3 basis(right, up, f);  // columns: local x, y, z in world space
  return glm::normalize(glm::quat_cast(basis));
}

Vec3 MoveTowards(const Vec3& from, const Vec3& to, float maxStep) {
  Vec3 d = to - from;
  float dist = glm::length(d);
  if (dist <= maxStep || dist < 1e-9f) return to;
  return from + d / dist * maxStep;
}

}  // namespace flume
