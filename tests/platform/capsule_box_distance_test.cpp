#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "platform/PhysicsShapes.h"

using namespace flume::physics_detail;

namespace {

// GJK's distance between the two shapes, or false when their cores meet.
bool GjkDistance(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                 const btTransform& tb, btScalar& d) {
  btVoronoiSimplexSolver simplex;
  btGjkPairDetector gjk(&a, &b, &simplex, nullptr);
  btGjkPairDetector::ClosestPointInput in;
  in.m_transformA = ta;
  in.m_transformB = tb;
  btPointCollector out;
  gjk.getClosestPoints(in, out, nullptr);
  d = out.m_distance;
  return out.m_hasResult;
}

btTransform RandomPose(std::mt19937& rng, float reach) {
  std::uniform_real_distribution<float> at(-reach, reach), unit(-1, 1), turn(-3.14f, 3.14f);
  const btVector3 axis = btVector3(unit(rng), unit(rng), unit(rng)) + btVector3(0, 0, 0.01f);
  return btTransform(btQuaternion(axis.normalized(), turn(rng)), btVector3(at(rng), at(rng), at(rng)));
}

// The least distance from the capsule's axis to the box, by dense sampling.
btScalar SampledDistance(const btCapsuleShape& capsule, const btTransform& tc, const btBoxShape& box,
                         const btTransform& tbox) {
  const btVector3 axis = tc.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight();
  const btVector3 core = box.getHalfExtentsWithoutMargin();
  btScalar least = BT_LARGE_FLOAT;
  for (int k = 0; k <= 4000; ++k) {
    const btVector3 p = tbox.invXform(tc.getOrigin() + axis * (btScalar(k) / 2000 - 1));
    const btVector3 q(std::abs(p.x()) - core.x(), std::abs(p.y()) - core.y(), std::abs(p.z()) - core.z());
    const btVector3 out(std::max(q.x(), btScalar(0)), std::max(q.y(), btScalar(0)), std::max(q.z(), btScalar(0)));
    least = std::min(least, out.length() + std::min(std::max({q.x(), q.y(), q.z()}), btScalar(0)));
  }
  return least - box.getMargin() - capsule.getRadius();
}

}  // namespace

// For capsules and boxes in every placement (near and far, touching,
// crossing, one inside the other, either way round) the cheap bounds hold
// the distance between them, and wherever they settle a contact question by
// themselves GJK answers it the same way.
TEST(CapsuleBoxDistance, BoundsHoldTheDistanceAndAgreeWithGjk) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> radius(0.1f, 0.6f), half(0.0f, 1.0f), extent(0.05f, 3.0f);
  int settledApart = 0, settledTouching = 0, leftToGjk = 0;
  for (int i = 0; i < 4000; ++i) {
    btCapsuleShape capsule(radius(rng), 2 * half(rng));
    btBoxShape box(btVector3(extent(rng), extent(rng), extent(rng)));
    const btTransform tc = RandomPose(rng, 4), tbox = RandomPose(rng, 1);
    const bool capsuleFirst = i % 2 == 0;
    const btConvexShape& a = capsuleFirst ? static_cast<const btConvexShape&>(capsule) : box;
    const btConvexShape& b = capsuleFirst ? static_cast<const btConvexShape&>(box) : capsule;
    const btTransform& ta = capsuleFirst ? tc : tbox;
    const btTransform& tb = capsuleFirst ? tbox : tc;
    btScalar lo = 0, hi = 0;
    ASSERT_TRUE(CapsuleBoxDistance(a, ta, b, tb, lo, hi));
    const btScalar d = SampledDistance(capsule, tc, box, tbox);
    // Sampling finds the least value to within a sample's spacing.
    const btScalar spacing = capsule.getHalfHeight() / 2000;
    EXPECT_LE(lo, d + 1e-5f) << i;
    EXPECT_GE(hi, d - spacing - 1e-5f) << i;
    if (lo <= 1) {
      EXPECT_LT(hi - lo, 1e-3f * (2 * capsule.getHalfHeight()) + 1e-6f) << i;
    }

    btScalar gjk = 0;
    const bool gjkTouching = !GjkDistance(a, ta, b, tb, gjk) || gjk <= kContactSlop;
    if (lo > kContactSlop + kSureMargin) {
      EXPECT_FALSE(gjkTouching) << i;
      ++settledApart;
    } else if (hi < kContactSlop - kSureMargin) {
      EXPECT_TRUE(gjkTouching) << i;
      ++settledTouching;
    } else {
      ++leftToGjk;
    }
  }
  // The placements reach every case.
  EXPECT_GT(settledApart, 1000);
  EXPECT_GT(settledTouching, 200);
  EXPECT_GT(leftToGjk, 5);
}

TEST(CapsuleBoxDistance, OtherPairsAreLeftToGjk) {
  btCapsuleShape capsule(0.3f, 1);
  btSphereShape sphere(0.5f);
  btBoxShape box(btVector3(1, 1, 1));
  const btTransform id = btTransform::getIdentity();
  btScalar lo, hi;
  EXPECT_FALSE(CapsuleBoxDistance(capsule, id, sphere, id, lo, hi));
  EXPECT_FALSE(CapsuleBoxDistance(box, id, box, id, lo, hi));
  EXPECT_FALSE(CapsuleBoxDistance(capsule, id, capsule, id, lo, hi));
}
