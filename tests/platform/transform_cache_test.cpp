// A transform keeps its world matrix, rotation and scale (and its local
// matrix) until something above it or its own values change, and its world
// version moves on for every change that a reader could notice. These check
// the caches against values computed afresh, over chains of parents changed
// in every order, read and unread.

#include <gtest/gtest.h>

#include "EngineFixture.h"

using namespace flume;
using flume::testing::EngineTest;

namespace {

class TransformCache : public EngineTest {
 protected:
  GameObject* a = nullptr;
  GameObject* b = nullptr;
  GameObject* c = nullptr;

  void SetUp() override {
    a = engine.CreateObject("A", nullptr);
    b = engine.CreateObject("B", a);
    c = engine.CreateObject("C", b);
    b->transform().SetLocalPosition(Vec3(0, 1, 0));
    c->transform().SetLocalPosition(Vec3(0, 0, 2));
    c->transform().SetLocalEulerAngles(Vec3(0, 30, 0));
  }

  // The chain's world placement of c computed from the local values alone.
  static Mat4 Fresh(const GameObject* o) {
    const Transform& t = o->transform();
    const Mat4 local = glm::translate(Mat4(1), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                       glm::scale(Mat4(1), t.localScale());
    return o->parent() ? Fresh(o->parent()) * local : local;
  }
  static Quat FreshRotation(const GameObject* o) {
    const Quat q = o->transform().localRotation();
    return o->parent() ? glm::normalize(FreshRotation(o->parent()) * q) : q;
  }
  void ExpectFresh(const GameObject* o) {
    const Transform& t = o->transform();
    EXPECT_EQ(t.localToWorld(), Fresh(o)) << o->name();
    EXPECT_EQ(t.rotation(), FreshRotation(o)) << o->name();
    Vec3 s = t.localScale();
    for (const GameObject* p = o->parent(); p; p = p->parent()) s = p->transform().localScale() * s;
    EXPECT_EQ(t.lossyScale(), s) << o->name();
  }
};

TEST_F(TransformCache, CachedValuesFollowEveryChangeAbove) {
  ExpectFresh(c);
  a->transform().SetLocalPosition(Vec3(5, 0, 0));
  ExpectFresh(c);
  b->transform().SetLocalEulerAngles(Vec3(0, 0, 45));
  a->transform().SetLocalEulerAngles(Vec3(10, 0, 0));  // two changes, no read between
  ExpectFresh(c);
  ExpectFresh(b);
  c->transform().SetLocalPosition(Vec3(1, 1, 1));  // its own values
  ExpectFresh(c);

  GameObject* d = engine.CreateObject("D", nullptr);
  d->transform().SetLocalPosition(Vec3(0, -3, 7));
  const Vec3 before = c->transform().position();
  b->SetParent(d, true);  // keeps the world placement
  EXPECT_LT(glm::length(c->transform().position() - before), 1e-4f);
  ExpectFresh(c);
  b->SetParent(a, false);  // keeps the local values
  ExpectFresh(c);
  a->transform().SetLocalScale(Vec3(-1, 1, 1));  // mirrored
  ExpectFresh(c);
}

TEST_F(TransformCache, AVersionOnceReadMovesOnWithEveryChangeAbove) {
  Transform& tc = c->transform();
  uint64_t v = tc.worldVersion();
  a->transform().SetLocalPosition(Vec3(1, 0, 0));  // c's world never computed meanwhile
  EXPECT_NE(tc.worldVersion(), v);

  v = tc.worldVersion();
  b->transform().SetLocalPosition(Vec3(0, 2, 0));
  a->transform().SetLocalPosition(Vec3(2, 0, 0));  // b is all marked already
  EXPECT_NE(tc.worldVersion(), v);

  v = tc.worldVersion();
  a->transform().SetLocalPosition(Vec3(3, 0, 0));  // a change after the read
  EXPECT_NE(tc.worldVersion(), v);

  // A version read on one branch is noticed through an unread sibling's parent.
  GameObject* e = engine.CreateObject("E", b);
  const uint64_t ve = e->transform().worldVersion();
  (void)tc.localToWorld();
  a->transform().SetLocalPosition(Vec3(4, 0, 0));
  EXPECT_NE(e->transform().worldVersion(), ve);
  ExpectFresh(e);

  v = tc.worldVersion();
  EXPECT_EQ(tc.worldVersion(), v) << "no change, no new version";
}

}  // namespace
