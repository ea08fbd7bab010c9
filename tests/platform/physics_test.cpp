#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "EngineFixture.h"

using namespace flume;
using flume::testing::EngineTest;

namespace {

std::vector<std::string>* g_entered = nullptr;

// Records "id:trigger" for every trigger entry, then runs its action.
struct Catcher : Script {
  std::string id = "rider";
  std::function<void(GameObject& self, GameObject& other)> action;
  void OnTriggerEnter(GameObject& other) override {
    if (g_entered) g_entered->push_back(id + ":" + other.name());
    auto act = action;  // the action may destroy this script
    if (act) act(gameObject(), other);
  }
};

class Physics_ : public EngineTest {
 protected:
  std::vector<std::string> entered;
  void SetUp() override { g_entered = &entered; }
  void TearDown() override { g_entered = nullptr; }

  Collider* AddVolume(GameObject* o, VolumeShape shape, Vec3 size, bool trigger) {
    auto* c = o->AddComponent<Collider>();  // fields set after it registered, as scripts do
    c->shape = shape;
    c->size = size;
    c->radius = size.x * 0.5f;
    c->height = size.y;
    c->isTrigger = trigger;
    return c;
  }
  GameObject* Trigger(std::string name, Vec3 pos, Vec3 size, GameObject* parent = nullptr) {
    GameObject* o = engine.CreateObject(std::move(name), parent);
    o->transform().SetPosition(pos);
    AddVolume(o, VolumeShape::Box, size, true);
    return o;
  }
  // A kinematic body with one volume on a child object.
  GameObject* Rider(Vec3 pos, VolumeShape shape = VolumeShape::Sphere, Vec3 size = Vec3(0.5f)) {
    GameObject* r = engine.CreateObject("Rider", nullptr);
    r->transform().SetPosition(pos);
    r->AddComponent<KinematicBody>();
    r->AddComponent<Catcher>();
    AddVolume(engine.CreateObject("Volume", r), shape, size, false);
    return r;
  }
  Rigidbody* Crate(Vec3 pos, bool trigger, float mass = 2, Vec3 center = Vec3(0)) {
    GameObject* o = engine.CreateObject("Crate", nullptr);
    o->transform().SetPosition(pos);
    AddVolume(o, VolumeShape::Box, Vec3(1), trigger)->center = center;
    auto* rb = o->AddComponent<Rigidbody>();
    rb->mass = mass;
    return rb;
  }
};

float AngleBetweenDegrees(const Vec3& a, const Vec3& b) {
  return glm::degrees(std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f)));
}

void ExpectNear(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

TEST_F(Physics_, PairIsReportedOnceAndAgainOnlyAfterSeparating) {
  for (VolumeShape shape : {VolumeShape::Sphere, VolumeShape::Box}) {
    SCOPED_TRACE(static_cast<int>(shape));
    entered.clear();
    GameObject* gate = Trigger("Gate", Vec3(0, 0, 2), Vec3(2, 2, 1));
    GameObject* rider = Rider(Vec3(0), shape);
    // Slowly through the gate, standing inside for a while, out, and back in.
    for (int i = 1; i <= 40; ++i) {
      rider->transform().SetPosition(Vec3(0, 0, 0.1f * i));
      engine.Frame(0.1f);
    }
    Frames(5, 0.1f);
    EXPECT_EQ(entered, (std::vector<std::string>{"rider:Gate"}));
    for (int i = 40; i >= 0; --i) {
      rider->transform().SetPosition(Vec3(0, 0, 0.1f * i));
      engine.Frame(0.1f);
    }
    EXPECT_EQ(entered, (std::vector<std::string>{"rider:Gate", "rider:Gate"}));
    engine.RequestDestroy(gate, 0);
    engine.RequestDestroy(rider, 0);
  }
}

TEST_F(Physics_, ThinTriggerIsMetAtSpeed) {
  // 30 units/s in 0.1-s frames: 3 units a frame, while the gate is 0.2 thick
  // and no frame ends inside it. Shapes and tumbling riders alike.
  struct Case {
    VolumeShape shape;
    Vec3 size;
    float tiltPerFrame;  // degrees about x
  };
  for (const Case& c : {Case{VolumeShape::Sphere, Vec3(0.5f), 0},
                        Case{VolumeShape::Box, Vec3(0.1f, 0.1f, 0.1f), 0},
                        Case{VolumeShape::Capsule, Vec3(0.4f, 1.6f, 0.4f), 35}}) {
    SCOPED_TRACE(static_cast<int>(c.shape));
    entered.clear();
    GameObject* gate = Trigger("Gate", Vec3(0, 0, 10.05f), Vec3(4, 4, 0.2f));
    GameObject* rider = Rider(Vec3(0), c.shape, c.size);
    auto go = [&](int from, int to) {
      for (int i = from; i != to + (to > from ? 1 : -1); i += to > from ? 1 : -1) {
        rider->transform().SetPosition(Vec3(0, 0, 3.0f * i));
        rider->transform().SetLocalEulerAngles(Vec3(c.tiltPerFrame * i, 0, 0));
        engine.Frame(0.1f);
      }
    };
    go(0, 6);
    EXPECT_EQ(entered.size(), 1u);
    go(6, 0);  // separated after the first pass: the way back is a new entry
    EXPECT_EQ(entered.size(), 2u);
    engine.RequestDestroy(gate, 0);
    engine.RequestDestroy(rider, 0);
  }
}

TEST_F(Physics_, TriggersCrossedInOneFrameAreReportedInPathOrder) {
  // Created far side first, so registration order differs from path order.
  Trigger("Second", Vec3(0, 0, 11), Vec3(4, 4, 0.2f));
  Trigger("First", Vec3(0, 0, 10), Vec3(4, 4, 0.2f));
  GameObject* rider = Rider(Vec3(0, 0, 9));
  engine.Frame(0.1f);
  rider->transform().SetPosition(Vec3(0, 0, 12));
  engine.Frame(0.1f);
  EXPECT_EQ(entered, (std::vector<std::string>{"rider:First", "rider:Second"}));
}

TEST_F(Physics_, AReportTellsWhereTheBodyWasWhenTheVolumesMet) {
  // The volume rides 1 ahead of the body's object; one long step takes the
  // object from z=0 to z=10, through a gate 0.2 thick at z=5.
  Trigger("Gate", Vec3(0, 0, 5), Vec3(4, 4, 0.2f));
  GameObject* rider = Rider(Vec3(0));  // sphere of radius 0.25
  rider->child(0)->transform().SetLocalPosition(Vec3(0, 0, 1));
  auto* body = rider->GetComponent<KinematicBody>();
  std::vector<Vec3> contacts;
  rider->GetComponent<Catcher>()->action = [&](GameObject&, GameObject&) {
    contacts.push_back(body->contactPosition());
  };
  engine.Frame(0.1f);
  rider->transform().SetPosition(Vec3(0, 0, 10));
  engine.Frame(0.1f);
  ASSERT_EQ(contacts.size(), 1u);
  ExpectNear(contacts[0], Vec3(0, 0, 5 - 0.1f - 0.25f - 1), 0.01f);
  ExpectNear(body->contactPosition(), Vec3(0, 0, 10));  // outside a report: where it is now

  // A volume switched on since the last step (a power-up's field, by a
  // report) was there for the body's motion since: it sweeps along, meets
  // the gate it passed on the way, and counts from where it met it, before
  // the body's other volume does.
  contacts.clear();
  Trigger("Far gate", Vec3(0, 0, 16), Vec3(4, 4, 0.2f));
  AddVolume(engine.CreateObject("Field", rider), VolumeShape::Sphere, Vec3(3), true);
  rider->transform().SetPosition(Vec3(0, 0, 20));
  engine.Frame(0.1f);
  ASSERT_EQ(contacts.size(), 2u);
  ExpectNear(contacts[0], Vec3(0, 0, 16 - 0.1f - 1.5f), 0.01f);
  ExpectNear(contacts[1], Vec3(0, 0, 16 - 0.1f - 0.25f - 1), 0.01f);
}

// A step that ends deep inside its triggers: the entries come in the order
// the volumes met them along the motion, and each report tells where the body
// was when they met, not where the step left it; also when the body leaves
// the world during its own report.
TEST_F(Physics_, EntriesEndingInsideTellWhenAndWhereTheyMet) {
  struct Case {
    VolumeShape shape;
    Vec3 size;
    float reach;  // the volume's extent along z
  };
  for (const Case& c : {Case{VolumeShape::Sphere, Vec3(0.5f), 0.25f},
                        Case{VolumeShape::Capsule, Vec3(0.4f, 1.6f, 0.4f), 0.2f}}) {
    SCOPED_TRACE(static_cast<int>(c.shape));
    entered.clear();
    // Created far side first: their ids are not in path order.
    GameObject* far = Trigger("Far", Vec3(0, 0, 5), Vec3(4, 4, 6));   // z from 2 to 8
    GameObject* near = Trigger("Near", Vec3(0, 0, 5), Vec3(4, 4, 8));  // z from 1 to 9
    GameObject* rider = Rider(Vec3(0, 0, -4), c.shape, c.size);
    auto* body = rider->GetComponent<KinematicBody>();
    std::vector<Vec3> contacts;
    rider->GetComponent<Catcher>()->action = [&](GameObject&, GameObject&) {
      contacts.push_back(body->contactPosition());
    };
    engine.Frame(0.1f);
    rider->transform().SetPosition(Vec3(0, 0, 5));
    engine.Frame(0.1f);
    EXPECT_EQ(entered, (std::vector<std::string>{"rider:Near", "rider:Far"}));
    ASSERT_EQ(contacts.size(), 2u);
    ExpectNear(contacts[0], Vec3(0, 0, 1 - c.reach), 0.01f);
    ExpectNear(contacts[1], Vec3(0, 0, 2 - c.reach), 0.01f);

    engine.RequestDestroy(near, 0);
    engine.RequestDestroy(far, 0);
    engine.Frame(0.1f);
    entered.clear();
    contacts.clear();
    Trigger("Deep", Vec3(0, 0, 15), Vec3(4, 4, 8));  // z from 11 to 19
    engine.Frame(0.1f);
    rider->GetComponent<Catcher>()->action = [&](GameObject& self, GameObject&) {
      self.SetActive(false);  // the body leaves the world before asking
      contacts.push_back(body->contactPosition());
    };
    rider->transform().SetPosition(Vec3(0, 0, 15));
    engine.Frame(0.1f);
    EXPECT_EQ(entered, (std::vector<std::string>{"rider:Deep"}));
    ASSERT_EQ(contacts.size(), 1u);
    ExpectNear(contacts[0], Vec3(0, 0, 11 - c.reach), 0.01f);
    // What it was told stays with a body that left during its report.
    ExpectNear(body->contactPosition(), contacts[0]);
    engine.RequestDestroy(rider, 0);
    engine.Frame(0.1f);
    engine.RequestDestroy(Objects::Find("Deep"), 0);
  }
}

// A tilted capsule whose box overlaps the trigger's at the end of its motion,
// across the trigger's corner, without touching it: no entry.
TEST_F(Physics_, ACapsuleEndingBesideACornerIsNoEntry) {
  Trigger("Block", Vec3(0), Vec3(2));  // -1 to 1 every way
  GameObject* rider = Rider(Vec3(3.5f, 1.5f, 0), VolumeShape::Capsule, Vec3(0.4f, 1.6f, 0.4f));
  rider->transform().SetLocalEulerAngles(Vec3(0, 0, 45));  // its axis across the corner's diagonal
  engine.Frame(0.1f);
  rider->transform().SetPosition(Vec3(1.5f, 1.5f, 0));  // its centre 0.71 from the corner
  engine.Frame(0.1f);
  EXPECT_TRUE(entered.empty());
  rider->transform().SetPosition(Vec3(1.5f, 0.5f, 0));  // its upper end now over the side
  engine.Frame(0.1f);
  EXPECT_EQ(entered, (std::vector<std::string>{"rider:Block"}));
}

TEST_F(Physics_, VolumesThatGoAwayEndTheirPairs) {
  GameObject* gate = Trigger("Gate", Vec3(0), Vec3(2));
  GameObject* rider = Rider(Vec3(0), VolumeShape::Box);
  engine.Frame(0.1f);
  ASSERT_EQ(entered.size(), 1u) << "a body standing inside a trigger enters it";

  gate->SetActive(false);
  engine.Frame(0.1f);
  gate->SetActive(true);
  engine.Frame(0.1f);
  EXPECT_EQ(entered.size(), 2u) << "a reactivated trigger is entered again";

  engine.RequestDestroy(gate, 0);
  engine.Frame(0.1f);
  gate = Trigger("Gate", Vec3(0), Vec3(2));
  engine.Frame(0.1f);
  EXPECT_EQ(entered.size(), 3u) << "a new trigger in the same place is a new pair";

  GameObject* volume = rider->child(0);
  volume->SetActive(false);
  engine.Frame(0.1f);
  volume->SetActive(true);
  engine.Frame(0.1f);
  EXPECT_EQ(entered.size(), 4u) << "a reactivated body volume enters again";

  // A trigger under the body itself belongs to it and is never reported.
  engine.RequestDestroy(gate, 0);
  Trigger("Own", Vec3(0), Vec3(1), rider);
  Frames(2, 0.1f);
  EXPECT_EQ(entered.size(), 4u);
}

// Volumes of one size share one shape: a volume that grows, by its size or
// its scale, takes the shape of its new size and the others keep theirs, and
// a volume made on the record of a removed one has its own. (The last trigger
// listed takes the removed one's place in the list, and is still met.)
TEST_F(Physics_, VolumesOfOneSizeShareAShapeYetEachKeepsItsOwnSize) {
  GameObject* rider = Rider(Vec3(0), VolumeShape::Box, Vec3(1));
  // Unit gates above the rider's way: only a gate 8 units tall reaches it.
  GameObject* grown = Trigger("Grown", Vec3(10, 3, 0), Vec3(1));
  GameObject* removed = Trigger("Removed", Vec3(20, 3, 0), Vec3(1));
  Trigger("Kept", Vec3(30, 3, 0), Vec3(1));
  GameObject* scaled = Trigger("Scaled", Vec3(40, 3, 0), Vec3(1));
  engine.Frame(0.1f);
  grown->GetComponent<Collider>()->size = Vec3(1, 8, 1);
  scaled->transform().SetLocalScale(Vec3(1, 8, 1));
  engine.RequestDestroy(removed, 0);
  engine.Frame(0.1f);
  Trigger("New", Vec3(20, 3, 0), Vec3(1, 8, 1));
  for (int x = 1; x <= 45; ++x) {
    rider->transform().SetPosition(Vec3(static_cast<float>(x), 0, 0));
    engine.Frame(0.1f);
  }
  EXPECT_EQ(entered, (std::vector<std::string>{"rider:Grown", "rider:New", "rider:Scaled"}));
}

// A clone of a kept tree is born without a look at its hidden branches; a
// hurdle of one shown after the birth, and one shown inside the birth by the
// patch's own start-up, still enter the physics world and are met.
TEST_F(Physics_, AClonesHiddenVolumesEnterTheWorldWhenShown) {
  struct ShowsFirst : Script {
    std::unique_ptr<Component> Clone() const override { return std::make_unique<ShowsFirst>(*this); }
    void Start() override { gameObject().FindChild("First")->SetActive(true); }
  };
  const Template patch{"Patch",
                       [this] {
                         GameObject* r = Objects::Create("Patch");
                         r->AddComponent<ShowsFirst>();
                         for (const char* name : {"First", "Second"}) {
                           GameObject* h = Objects::Create(name, r);
                           h->transform().SetLocalPosition(Vec3(name[0] == 'F' ? 5.0f : 10.0f, 0, 0));
                           AddVolume(h, VolumeShape::Box, Vec3(1), true);
                           Objects::Create("Mesh", h);  // a part with nothing to switch on
                           h->SetActive(false);
                         }
                         return r;
                       },
                       /*buildOnce=*/true};
  GameObject* rider = Rider(Vec3(0), VolumeShape::Box, Vec3(1));
  Build([&] { Templates::Prepare(patch); });
  GameObject* laid = Objects::Instantiate(patch, Vec3(0), QuatIdentity());
  engine.Frame(0.1f);
  laid->FindChild("Second")->SetActive(true);
  for (int x = 1; x <= 12; ++x) {
    rider->transform().SetPosition(Vec3(static_cast<float>(x), 0, 0));
    engine.Frame(0.1f);
  }
  EXPECT_EQ(entered, (std::vector<std::string>{"rider:First", "rider:Second"}));
}

TEST_F(Physics_, MirroredAndScaledVolumeSitsWhereItsMatrixPutsIt) {
  // Parent at x=10 mirrored and stretched along x: the child's unit box,
  // centred at local x=1, lands at x=8 and is 2 wide, 1 high, 0.5 deep.
  GameObject* holder = engine.CreateObject("Holder", nullptr);
  holder->transform().SetPosition(Vec3(10, 0, 0));
  holder->transform().SetLocalScale(Vec3(-2, 1, -0.5f));
  GameObject* box = Trigger("Box", Vec3(0), Vec3(1), holder);
  box->transform().SetLocalPosition(Vec3(0));
  box->GetComponent<Collider>()->center = Vec3(1, 0, 0);

  struct Probe {
    Vec3 at;
    bool inside;
  };
  for (const Probe& p : {Probe{Vec3(8, 0, 0), true}, Probe{Vec3(7.1f, 0, 0), true},
                         Probe{Vec3(8.9f, 0.4f, 0.2f), true}, Probe{Vec3(6.8f, 0, 0), false},
                         Probe{Vec3(12, 0, 0), false}, Probe{Vec3(8, 0.65f, 0), false},
                         Probe{Vec3(8, 0, 0.4f), false}}) {
    SCOPED_TRACE(p.at.x);
    entered.clear();
    GameObject* probe = Rider(p.at, VolumeShape::Sphere, Vec3(0.2f));  // radius 0.1
    engine.Frame(0.1f);
    EXPECT_EQ(entered.size(), p.inside ? 1u : 0u);
    engine.RequestDestroy(probe, 0);
  }
}

TEST_F(Physics_, VolumesUnderAMirrorTakeTheTurnTheRendererDraws) {
  // A long thin box turned 30 degrees about y under a parent mirrored in x
  // (the parent itself turned and moved): drawn, the box's long axis runs
  // along the world matrix's z column, which the mirror has swung to the
  // other side. Probes along that axis are inside, along the unmirrored turn
  // outside.
  GameObject* patch = engine.CreateObject("Patch", nullptr);
  patch->transform().SetPosition(Vec3(3, 0, 5));
  patch->transform().SetLocalEulerAngles(Vec3(0, 20, 0));
  patch->transform().SetLocalScale(Vec3(-1, 1, 1));
  GameObject* box = Trigger("Box", Vec3(0), Vec3(0.2f, 0.2f, 4), patch);
  box->transform().SetLocalPosition(Vec3(0));
  box->transform().SetLocalEulerAngles(Vec3(0, 30, 0));
  const Mat4& world = box->transform().localToWorld();
  const Vec3 centre(world[3]);
  const Vec3 drawn = glm::normalize(Vec3(world[2]));
  const Vec3 unmirrored = box->transform().rotation() * Vec3(0, 0, 1);
  ASSERT_GT(AngleBetweenDegrees(drawn, unmirrored), 50.0f) << "the fixture must tell the two apart";

  struct Probe {
    Vec3 at;
    bool inside;
  };
  for (const Probe& p : {Probe{centre + 1.8f * drawn, true}, Probe{centre - 1.8f * drawn, true},
                         Probe{centre + 1.8f * unmirrored, false},
                         Probe{centre - 1.8f * unmirrored, false}}) {
    SCOPED_TRACE(::testing::Message() << p.at.x << ", " << p.at.z);
    entered.clear();
    GameObject* probe = Rider(p.at, VolumeShape::Sphere, Vec3(0.1f));
    engine.Frame(0.1f);
    EXPECT_EQ(entered.size(), p.inside ? 1u : 0u);
    engine.RequestDestroy(probe, 0);
  }
}

TEST_F(Physics_, ForceAtAPointActsForOneStepLinearAndAngular) {
  // Unit cube of mass 2 whose centre of mass sits 1 above its object's origin;
  // a push along z at the origin turns it about x. I = m/6.
  Rigidbody* rb = Crate(Vec3(0, 5, 0), true, 2, Vec3(0, 1, 0));
  rb->useGravity = false;
  rb->AddForceAtPosition(Vec3(0, 0, 30), Vec3(0, 5, 0));
  engine.Frame(0.02f);
  ExpectNear(rb->velocity, Vec3(0, 0, 30 * 0.02f / 2));
  ExpectNear(rb->angularVelocity, Vec3(-30 * 0.02f / (2.0f / 6), 0, 0));

  engine.Frame(0.1f);  // five more steps: no further push
  ExpectNear(rb->velocity, Vec3(0, 0, 0.3f));
  ExpectNear(rb->angularVelocity, Vec3(-1.8f, 0, 0));
  const float t = 0.12f, angle = -1.8f * t;
  const Transform& tr = rb->transform();
  ExpectNear(tr.position(), Vec3(0, 6 - std::cos(angle), 0.3f * t - std::sin(angle)), 1e-3f);
  const Quat expected = glm::angleAxis(angle, Vec3(1, 0, 0));
  EXPECT_GT(std::abs(glm::dot(tr.rotation(), expected)), 0.99999f);

  // A much larger push: the spin is capped, the linear response is not.
  Rigidbody* big = Crate(Vec3(20, 5, 0), true, 2, Vec3(0, 1, 0));
  big->useGravity = false;
  big->AddForceAtPosition(Vec3(0, 0, 1000), Vec3(20, 5, 0));
  engine.Frame(0.02f);
  ExpectNear(big->velocity, Vec3(0, 0, 10), 1e-3f);
  ExpectNear(big->angularVelocity, Vec3(-PhysicsWorld::kMaxAngularSpeed, 0, 0), 1e-4f);
}

TEST_F(Physics_, GravityFixedStepsAndFrozenBodies) {
  const float g = 9.81f;
  Rigidbody* falling = Crate(Vec3(0, 0, 0), true);
  Rigidbody* still = Crate(Vec3(10, 0, 0), true);
  still->useGravity = false;
  Rigidbody* frozen = Crate(Vec3(15, 0, 0), true);
  frozen->constrained = true;
  frozen->AddForceAtPosition(Vec3(0, 1000, 0), Vec3(15, 0, 1));

  // 0.03-s frames: steps of 0.02 s carried over frames, 1, 2, 1, 2...
  Frames(10, 0.03f);
  EXPECT_NEAR(falling->velocity.y, -g * 15 * 0.02f, 1e-4f);
  // Then 0.1-s frames up to one second: 50 semi-implicit steps from the start.
  Frames(7, 0.1f);
  const int n = 50;
  EXPECT_NEAR(falling->velocity.y, -g * n * 0.02f, 1e-3f);
  EXPECT_NEAR(falling->transform().position().y, -g * 0.02f * 0.02f * n * (n + 1) / 2, 1e-3f);
  ExpectNear(still->transform().position(), Vec3(10, 0, 0), 0);
  ExpectNear(frozen->transform().position(), Vec3(15, 0, 0), 0);
  ExpectNear(frozen->angularVelocity, Vec3(0), 0);

  // Time standing still moves nothing.
  const Vec3 before = falling->transform().position();
  engine.time().timeScale = 0;
  Frames(5, 0.1f);
  ExpectNear(falling->transform().position(), before, 0);
}

TEST_F(Physics_, TriggerVolumesOfDynamicBodiesPassThroughSolids) {
  GameObject* floor = engine.CreateObject("Floor", nullptr);
  AddVolume(floor, VolumeShape::Box, Vec3(20, 1, 20), false);  // top at y = 0.5
  Rigidbody* solid = Crate(Vec3(0, 3, 0), false, 200);
  Rigidbody* ghost = Crate(Vec3(5, 3, 0), true, 200);
  Frames(20, 0.1f);
  EXPECT_NEAR(solid->transform().position().y, 1.0f, 0.06f);
  EXPECT_LT(ghost->transform().position().y, -10.0f);
}

// A solid volume given to a dynamic body is that body's, not an obstacle for
// the others: a crate resting on it falls once it is taken under one.
TEST_F(Physics_, ASolidTakenUnderADynamicBodyNoLongerHoldsOthersUp) {
  GameObject* floor = engine.CreateObject("Floor", nullptr);
  AddVolume(floor, VolumeShape::Box, Vec3(20, 1, 20), false);  // top at y = 0.5
  Rigidbody* crate = Crate(Vec3(0, 3, 0), false, 200);
  GameObject* holder = engine.CreateObject("Holder", nullptr);
  holder->transform().SetPosition(Vec3(0, 0, 50));
  holder->AddComponent<Rigidbody>()->constrained = true;
  Frames(20, 0.1f);
  ASSERT_NEAR(crate->transform().position().y, 1.0f, 0.06f);
  floor->SetParent(holder, true);
  Frames(20, 0.1f);
  EXPECT_LT(crate->transform().position().y, -10.0f);
}

TEST_F(Physics_, CallbacksMayDestroyOrCreateAnything) {
  // Two gates met in the same step, two scripts on the rider; the first
  // script's action runs on the first report. Inside a frame destroys wait
  // for its end; a bare physics step destroys at once.
  enum Action { DestroyTrigger, DestroyRider, DeactivateRider, DestroyVolume, AddTrigger, Throw };
  struct Case {
    Action action;
    std::vector<std::string> expected;  // after this step and the next
  };
  const std::vector<Case> cases = {
      {DestroyTrigger, {"a:A", "a:B", "b:B"}},
      {DestroyRider, {"a:A"}},
      {DeactivateRider, {"a:A"}},
      {DestroyVolume, {"a:A"}},  // the volume's pairs end with it
      {AddTrigger, {"a:A", "b:A", "a:B", "b:B", "a:New", "b:New"}},
      {Throw, {"a:A", "b:A", "a:B", "b:B"}},
  };
  for (bool inFrame : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "action " << c.action << (inFrame ? " in frame" : " bare"));
      entered.clear();
      Trigger("A", Vec3(0, 0, 0), Vec3(2));
      Trigger("B", Vec3(0, 0, 0.5f), Vec3(2));
      GameObject* rider = Rider(Vec3(0, 0, -5));
      auto* first = rider->GetComponent<Catcher>();
      first->id = "a";
      rider->AddComponent<Catcher>()->id = "b";
      bool done = false;
      first->action = [&, action = c.action](GameObject& self, GameObject& other) {
        if (done) return;
        done = true;
        switch (action) {
          case DestroyTrigger: Objects::Destroy(&other); break;
          case DestroyRider: Objects::Destroy(&self); break;
          case DeactivateRider: self.SetActive(false); break;
          case DestroyVolume: Objects::Destroy(self.child(0)); break;
          case AddTrigger: Trigger("New", Vec3(0, 0, 0.2f), Vec3(1)); break;
          case Throw: throw std::runtime_error("bad trigger");
        }
      };
      engine.Frame(0.1f);
      rider->transform().SetPosition(Vec3(0, 0, 0.2f));
      for (int i = 0; i < 2; ++i) inFrame ? engine.Frame(0.1f) : engine.physics().Step(0.1f);
      EXPECT_EQ(entered, c.expected);
      for (GameObject* o : std::vector<GameObject*>(engine.roots())) engine.RequestDestroy(o, 0);
      engine.Frame(0.1f);
    }
  }
  EXPECT_FALSE(trace.Of("error").empty()) << "the thrown exception is reported";
}

// The step brings up to date only the volumes whose world placement or
// settings changed, however they changed; the others are not looked at and
// still answer as before.
TEST_F(Physics_, OnlyMovedVolumesAreSyncedAndEveryWayOfMovingIsSeen) {
  struct Case {
    const char* name;
    size_t synced;  // volumes brought up to date in the step after the change
    // Brings the gate (at x=5, 15 to the left of its parent `holder`) onto
    // the rider standing at the origin.
    std::function<void(GameObject* gate, GameObject* holder, GameObject* other, GameObject* rider)> move;
  };
  const Case cases[] = {
      {"its own transform", 1,
       [](GameObject* g, GameObject*, GameObject*, GameObject*) { g->transform().SetPosition(Vec3(0)); }},
      {"its parent's", 2,  // the gate and its sibling move together
       [](GameObject*, GameObject* h, GameObject*, GameObject*) { h->transform().SetPosition(Vec3(15, 0, 0)); }},
      {"a new parent, no body above either place", 1,  // owned as before: only it moved
       [](GameObject* g, GameObject*, GameObject* o, GameObject*) { g->SetParent(o, false); }},
      {"its own transform, as another object takes a new parent", 1,
       [](GameObject* g, GameObject* h, GameObject* o, GameObject*) {
         o->SetParent(h, true);
         g->transform().SetPosition(Vec3(0));
       }},
      {"its own transform, as another object goes under the body", 0,  // every volume is looked at
       [](GameObject* g, GameObject*, GameObject* o, GameObject* r) {
         o->SetParent(r, true);
         g->transform().SetPosition(Vec3(0));
       }},
      {"coming back moved", 1,
       [](GameObject* g, GameObject*, GameObject*, GameObject*) {
         g->SetActive(false);
         g->transform().SetPosition(Vec3(0));
         g->SetActive(true);
       }},
      {"a bigger box", 0,  // a shape setting: every volume is looked at
       [](GameObject* g, GameObject*, GameObject*, GameObject*) { g->GetComponent<Collider>()->size = Vec3(11, 1, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (GameObject* r : std::vector<GameObject*>(engine.roots())) engine.RequestDestroy(r, 0);
    entered.clear();
    GameObject* rider = Rider(Vec3(0));
    GameObject* holder = engine.CreateObject("Holder", nullptr);
    holder->transform().SetPosition(Vec3(20, 0, 0));
    GameObject* gate = Trigger("Gate", Vec3(5, 0, 0), Vec3(1), holder);
    Trigger("Sibling", Vec3(25, 0, 0), Vec3(1), holder);
    GameObject* other = engine.CreateObject("Other", nullptr);  // where "a new parent" puts the gate
    other->transform().SetPosition(Vec3(15, 0, 0));
    for (int i = 0; i < 5; ++i) Trigger("Still " + std::to_string(i), Vec3(0, 10 + i, 0), Vec3(1));
    Frames(2, 0.1f);
    EXPECT_EQ(engine.physics().volumesSyncedLastStep(), 0u) << "nothing moved";
    ASSERT_TRUE(entered.empty());

    c.move(gate, holder, other, rider);
    engine.Frame(0.1f);
    EXPECT_EQ(entered, std::vector<std::string>{"rider:Gate"});
    const size_t all = 1 + 2 + 5;
    EXPECT_EQ(engine.physics().volumesSyncedLastStep(), c.synced ? c.synced : all);
    engine.Frame(0.1f);
    EXPECT_EQ(engine.physics().volumesSyncedLastStep(), 0u);
    EXPECT_EQ(entered.size(), 1u) << "still inside: no second entry";
  }
}

// A trigger sphere turning about its own centre (a spinning coin) keeps its
// place and box: the step leaves it out, yet it is met as before, and a move
// after any number of turns is still seen. A sphere off its object's origin
// swings round with the turn and is placed anew.
TEST_F(Physics_, TriggerSphereTurningInPlaceIsLeftOutButStillMet) {
  const Quat turn = AngleAxis(glm::radians(37.0f), Vec3(0, 1, 0));
  auto Coin = [&](std::string name, Vec3 pos, Vec3 center = Vec3(0)) {
    GameObject* o = engine.CreateObject(std::move(name), nullptr);
    o->transform().SetPosition(pos);
    AddVolume(o, VolumeShape::Sphere, Vec3(1), true)->center = center;
    return o;
  };
  auto Spin = [&](const std::vector<GameObject*>& coins) {
    for (GameObject* c : coins) c->transform().SetLocalRotation(c->transform().localRotation() * turn);
  };

  {
    SCOPED_TRACE("spinning coins on the way");
    GameObject* rider = Rider(Vec3(0), VolumeShape::Box, Vec3(1));
    const std::vector<GameObject*> coins{Coin("A", Vec3(3, 0, 0)), Coin("B", Vec3(6, 0, 0)),
                                         Coin("C", Vec3(9, 0.4f, 0))};
    Frames(2, 0.1f);
    for (int i = 1; i <= 12; ++i) {
      Spin(coins);
      rider->transform().SetPosition(Vec3(static_cast<float>(i), 0, 0));
      engine.Frame(0.1f);
      EXPECT_EQ(engine.physics().volumesSyncedLastStep(), 1u) << "only the rider's volume, frame " << i;
    }
    EXPECT_EQ(entered, (std::vector<std::string>{"rider:A", "rider:B", "rider:C"}));
  }
  for (GameObject* r : std::vector<GameObject*>(engine.roots())) engine.RequestDestroy(r, 0);
  entered.clear();
  {
    SCOPED_TRACE("turned, then moved onto the rider");
    Rider(Vec3(0));
    GameObject* coin = Coin("Moved", Vec3(5, 0, 0));
    Frames(2, 0.1f);
    for (int i = 0; i < 4; ++i) {
      Spin({coin});
      engine.Frame(0.1f);
      EXPECT_EQ(engine.physics().volumesSyncedLastStep(), 0u);
    }
    ASSERT_TRUE(entered.empty());
    coin->transform().SetPosition(Vec3(0));
    engine.Frame(0.1f);
    EXPECT_EQ(entered, std::vector<std::string>{"rider:Moved"});
  }
  for (GameObject* r : std::vector<GameObject*>(engine.roots())) engine.RequestDestroy(r, 0);
  entered.clear();
  {
    SCOPED_TRACE("a sphere off its origin swings onto the rider");
    Rider(Vec3(0));
    GameObject* arm = Coin("Arm", Vec3(2, 0, 0), Vec3(2, 0, 0));  // its sphere at x = 4
    Frames(2, 0.1f);
    ASSERT_TRUE(entered.empty());
    arm->transform().SetLocalRotation(AngleAxis(glm::radians(180.0f), Vec3(0, 1, 0)));
    engine.Frame(0.1f);
    EXPECT_EQ(engine.physics().volumesSyncedLastStep(), 1u);
    EXPECT_EQ(entered, std::vector<std::string>{"rider:Arm"});
  }
}
