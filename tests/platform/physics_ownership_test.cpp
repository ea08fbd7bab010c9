// Which kinematic body a volume belongs to follows its parent chain, also
// when the chain changes after the volume exists: a volume (or an ancestor
// of it) given a new parent under a body reports for that body from the next
// step on, and one taken away stops reporting for it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"

using namespace flume;
using flume::testing::EngineTest;

namespace {

struct Reporter : Script {
  std::vector<std::string>* out = nullptr;
  void OnTriggerEnter(GameObject& other) override {
    if (out) out->push_back(gameObject().name() + ":" + other.name());
  }
};

class PhysicsOwnership : public EngineTest {
 protected:
  std::vector<std::string> entered;

  GameObject* Trigger(const std::string& name, Vec3 pos) {
    GameObject* o = engine.CreateObject(name, nullptr);
    o->transform().SetPosition(pos);
    auto* c = o->AddComponent<Collider>();
    c->size = Vec3(2);
    c->isTrigger = true;
    return o;
  }
  GameObject* Body(const std::string& name, Vec3 pos) {
    GameObject* b = engine.CreateObject(name, nullptr);
    b->transform().SetPosition(pos);
    b->AddComponent<KinematicBody>();
    b->AddComponent<Reporter>()->out = &entered;
    return b;
  }
  GameObject* Ball(const std::string& name, Vec3 pos, GameObject* parent = nullptr) {
    GameObject* o = engine.CreateObject(name, parent);
    o->transform().SetPosition(pos);
    auto* c = o->AddComponent<Collider>();
    c->shape = VolumeShape::Sphere;
    c->radius = 0.25f;
    return o;
  }
};

TEST_F(PhysicsOwnership, AVolumeGivenToABodyReportsForIt) {
  Trigger("Gate", Vec3(0, 0, 10));
  GameObject* rider = Body("Rider", Vec3(0));
  GameObject* ball = Ball("Ball", Vec3(0, 0, 10));  // in the gate, owned by nobody
  Frames(3);
  EXPECT_TRUE(entered.empty());

  ball->SetParent(rider, true);  // stays where it is
  Frames(1);
  EXPECT_EQ(entered, (std::vector<std::string>{"Rider:Gate"}));
}

TEST_F(PhysicsOwnership, AnAncestorMovedUnderABodyCarriesItsVolumesAlong) {
  Trigger("Gate", Vec3(0, 0, 10));
  GameObject* rider = Body("Rider", Vec3(0));
  GameObject* holder = engine.CreateObject("Holder", nullptr);
  GameObject* arm = engine.CreateObject("Arm", holder);
  Ball("Ball", Vec3(0, 0, 10), arm);
  Frames(2);
  EXPECT_TRUE(entered.empty());

  holder->SetParent(rider, true);  // the volume's own parent stays the same
  Frames(1);
  EXPECT_EQ(entered, (std::vector<std::string>{"Rider:Gate"}));
}

TEST_F(PhysicsOwnership, AVolumeTakenFromOneBodyReportsForTheOtherOnly) {
  Trigger("Gate", Vec3(0, 0, 10));
  GameObject* first = Body("First", Vec3(0));
  GameObject* second = Body("Second", Vec3(0, 0, -50));
  GameObject* ball = Ball("Ball", Vec3(0, 0, 5), first);
  Frames(2);
  EXPECT_TRUE(entered.empty());

  ball->SetParent(second, true);
  // The first body rides through the gate without a volume of its own there.
  for (int i = 0; i < 60; ++i) {
    first->transform().SetPosition(Vec3(0, 0, 0.5f * static_cast<float>(i)));
    Frames(1);
  }
  EXPECT_TRUE(entered.empty());
  // The ball goes with the second body now.
  second->transform().SetPosition(Vec3(0, 0, -45));
  Frames(1);
  EXPECT_EQ(entered, (std::vector<std::string>{"Second:Gate"}));
}

}  // namespace
