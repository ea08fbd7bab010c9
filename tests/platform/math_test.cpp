/*
 * Pins down the rotation helpers: Euler degrees to quaternion and back, blending and look
 * rotation. Results are checked as rotated vectors, as angles, or by the absolute quaternion dot
 * product, which is 1 for equal rotations because q and -q turn alike.
 */
#include <gtest/gtest.h>

#include "platform/Math.h"

using namespace flume;

namespace {
void ExpectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Rotation, AxisConventions) {
  ExpectVec(EulerToQuat({0, 0, 90}) * Vec3(1, 0, 0), {0, 1, 0});
  ExpectVec(EulerToQuat({90, 0, 0}) * Vec3(0, 1, 0), {0, 0, 1});
  ExpectVec(EulerToQuat({0, 90, 0}) * Vec3(0, 0, 1), {1, 0, 0});
}

TEST(Rotation, EulerOrderIsZThenXThenY) {
  const Vec3 e(30, 40, 50);
  // The rightmost factor acts on a vector first, so this product turns about Z, then X, then Y.
  Quat expected = glm::angleAxis(glm::radians(40.f), Vec3(0, 1, 0)) *
                  glm::angleAxis(glm::radians(30.f), Vec3(1, 0, 0)) *
                  glm::angleAxis(glm::radians(50.f), Vec3(0, 0, 1));
  Quat q = EulerToQuat(e);
  EXPECT_NEAR(std::abs(glm::dot(q, expected)), 1.0f, 1e-5f);
}

TEST(Rotation, ReadBackLiesInZeroTo360AndRoundTrips) {
  const Vec3 cases[] = {{0, 0, -20}, {18.67f, -2.308f, 0}, {10, 200, 350}, {-45, 90, 180},
                        {89.5f, 30, 10}, {-89.5f, 30, 10}};
  for (const Vec3& c : cases) {
    Vec3 back = QuatToEuler(EulerToQuat(c));
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
    // Same rotation, whatever the angle triple.
    EXPECT_NEAR(std::abs(glm::dot(EulerToQuat(back), EulerToQuat(c))), 1.0f, 1e-4f)
        << c.x << "," << c.y << "," << c.z;
  }
  ExpectVec(QuatToEuler(EulerToQuat({0, 0, -20})), {0, 0, 340});
}

TEST(Rotation, StableAtGimbalLock) {
  // At 90 degrees of pitch, Y and Z turn about the same axis, so the angles are not unique and
  // only the rotation is compared.
  for (float x : {90.0f, -90.0f}) {
    Quat q = EulerToQuat({x, 25, 0});
    Vec3 back = QuatToEuler(q);
    EXPECT_NEAR(std::abs(glm::dot(EulerToQuat(back), q)), 1.0f, 1e-4f);
  }
}

TEST(Rotation, LerpTakesTheShortWayAndNormalises) {
  Quat a = EulerToQuat({0, 0, 0});
  Quat b = -EulerToQuat({0, 0, 40});  // same rotation, opposite sign
  // The dot product of a and b is about -0.94; blending without flipping one sign would give 200
  // degrees about Z instead of 20.
  Quat m = QuatLerp(a, b, 0.5f);
  EXPECT_NEAR(glm::length(m), 1.0f, 1e-6f);
  EXPECT_NEAR(QuatToEuler(m).z, 20.0f, 0.5f);
}

TEST(Rotation, LookRotationFacesForward) {
  // Unit length is needed because the rotated forward axis has length 1.
  Vec3 dir = glm::normalize(Vec3(1, -0.5f, 2));
  ExpectVec(LookRotation(dir) * Vec3(0, 0, 1), dir);
  // No roll: the right axis stays horizontal.
  EXPECT_NEAR((LookRotation(dir) * Vec3(1, 0, 0)).y, 0.0f, 1e-5f);
}
