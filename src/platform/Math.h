#pragma once
// Vector and rotation helpers shared by the engine and the game scripts.
//
// World space: x right, y up, z forward. Euler angles (degrees) turn about z
// first, then x, then y: q = qy * qx * qz. Angles read back lie in [0, 360).

#define GLM_FORCE_XYZW_ONLY
#include <cstring>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace flume {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979323846f;

Quat QuatIdentity();
// Rotation by an angle in radians about a unit axis.
Quat AngleAxis(float radians, const Vec3& axis);
// Spherical interpolation from a to b (the shorter way), t in [0, 1].
Quat Slerp(const Quat& a, const Quat& b, float t);
// Rotation from Euler angles in degrees, z then x then y.
Quat EulerToQuat(const Vec3& degrees);

// EulerToQuat of the angles last asked for, kept: a caller that asks for the
// same angles frame after frame (a steady spin, a held lean) computes them
// once. Matched on the exact bits (-0 is not 0 here).
class EulerMemo {
 public:
  const Quat& operator()(const Vec3& degrees) {
    if (!valid_ || std::memcmp(&degrees, &last_, sizeof(Vec3)) != 0) {
      last_ = degrees;
      q_ = EulerToQuat(degrees);
      valid_ = true;
    }
    return q_;
  }

 private:
  Vec3 last_{0};
  Quat q_{1, 0, 0, 0};
  bool valid_ = false;
};
// Euler angles in degrees, each in [0, 360), stable near x = +-90.
Vec3 QuatToEuler(const Quat& q);
// Component-wise lerp towards b (b negated when the dot product is negative),
// normalised afterwards.
Quat QuatLerp(const Quat& a, const Quat& b, float t);
// Rotation whose +z points along forward and whose +y is as close to up as it can be.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
// Wraps an angle in degrees into [0, 360).
float WrapDegrees(float degrees);
// Signed shortest difference (target - from) in degrees, in (-180, 180].
float DeltaDegrees(float from, float to);
Vec3 MoveTowards(const Vec3& from, const Vec3& to, float maxStep);

}  // namespace flume
