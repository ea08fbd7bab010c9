#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "EngineFixture.h"
#include "platform/Log.h"

using namespace flume;
using flume::testing::EngineTest;

namespace {

std::vector<std::string>* g_log = nullptr;

struct Recorder : Script {
  std::string id;
  bool throwInUpdate = false;
  void Note(const char* what) {
    if (g_log) g_log->push_back(id + ":" + what);
  }
  void Awake() override { Note("awake"); }
  void OnEnable() override { Note("enable"); }
  void Start() override { Note("start"); }
  void Update() override {
    Note("update");
    if (throwInUpdate) throw std::runtime_error("boom");
  }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
};

class Objects_ : public EngineTest {
 protected:
  std::vector<std::string> log;
  void SetUp() override { g_log = &log; }
  void TearDown() override { g_log = nullptr; }
  Recorder* Add(GameObject* o, std::string id) {
    auto* r = o->AddComponent<Recorder>();
    r->id = std::move(id);
    return r;
  }
};

}  // namespace

TEST_F(Objects_, LifecycleOrderAcrossFirstFrames) {
  Build([&] { Add(Objects::Create("a"), "a"); });
  EXPECT_EQ(log, (std::vector<std::string>{"a:awake", "a:enable"}));
  log.clear();
  Frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a:start", "a:update", "a:update"}));
}

TEST_F(Objects_, InactiveObjectIsCreatedOnFirstActivationOnly) {
  GameObject* child = nullptr;
  Build([&] {
    GameObject* parent = Objects::Create("p");
    child = Objects::Create("c", parent);
    Add(child, "c");
    child->SetActive(false);
  });
  Frames(1);
  EXPECT_TRUE(log.empty());
  child->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"c:awake", "c:enable"}));
  child->SetActive(false);
  child->SetActive(true);
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"c:awake", "c:enable", "c:disable", "c:enable",
                                           "c:start", "c:update"}));
}

TEST_F(Objects_, ASubtreeBuiltUnderALiveParentComesAlive) {
  GameObject* live = nullptr;
  Build([&] { live = Objects::Create("live"); });
  Build([&] {
    GameObject* branch = Objects::Create("branch", live);
    Add(Objects::Create("leaf", branch), "leaf");
  });
  EXPECT_EQ(log, (std::vector<std::string>{"leaf:awake", "leaf:enable"}));
  Frames(1);
  EXPECT_EQ(log.back(), "leaf:update");
}

TEST_F(Objects_, AnObjectDestroyingItselfInAwakeOutsideAFrameIsFreedAfterTheCall) {
  struct SelfDestroy : Script {
    void Awake() override { Objects::Destroy(&gameObject()); }
  };
  GameObject* o = nullptr;
  Build([&] { o = Objects::Create("host"); });
  Ref<GameObject> h(o);
  o->AddComponent<SelfDestroy>();  // the object must outlive AddComponent
  EXPECT_FALSE(h);
  Build([&] {
    GameObject* sleeper = Objects::Create("sleeper");
    sleeper->SetActive(false);
    sleeper->AddComponent<SelfDestroy>();
    h = sleeper;
  });
  h->SetActive(true);
  EXPECT_FALSE(h);
}

TEST_F(Objects_, ParentDeactivationReachesDescendants) {
  GameObject *p = nullptr, *c = nullptr;
  Build([&] {
    p = Objects::Create("p");
    c = Objects::Create("c", p);
    Add(c, "c");
  });
  p->SetActive(false);
  EXPECT_FALSE(c->activeInHierarchy());
  EXPECT_TRUE(c->activeSelf());
  Frames(1);
  EXPECT_EQ(log.back(), "c:disable");
}

TEST_F(Objects_, DestroyTakesEffectAtFrameEndAndHandlesReadEmpty) {
  GameObject* o = nullptr;
  Ref<Recorder> ref;
  Build([&] {
    o = Objects::Create("a");
    ref = Add(o, "a");
    Objects::Create("child", o);
  });
  Ref<GameObject> handle(o);
  Ref<GameObject> childHandle(o->child(0));
  Frames(1);
  struct Killer : Script {
    Ref<GameObject> target;
    void Update() override { Objects::Destroy(target.get()); }
  };
  Build([&] { Objects::Create("k")->AddComponent<Killer>()->target = handle; });
  log.clear();
  engine.Frame(1 / 60.f);
  EXPECT_FALSE(handle);
  EXPECT_FALSE(childHandle);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(handle.dangling());
  // Updated before the destroy call in this frame? Order among scripts is free,
  // but once destroyed nothing more arrives.
  log.erase(std::remove(log.begin(), log.end(), "a:update"), log.end());
  EXPECT_EQ(log, (std::vector<std::string>{"a:disable", "a:destroy"}));
}

TEST_F(Objects_, DestroyAfterDelayCountsGameTime) {
  GameObject* o = nullptr;
  Build([&] { o = Objects::Create("a"); });
  Ref<GameObject> h(o);
  Objects::Destroy(o, 0.5f);
  engine.time().timeScale = 0;
  Frames(60);
  EXPECT_TRUE(h);
  engine.time().timeScale = 1;
  Frames(29);
  EXPECT_TRUE(h);
  Frames(1);
  EXPECT_FALSE(h);
}

TEST_F(Objects_, AScriptThatThrowsIsReportedAndTheFrameGoesOn) {
  Recorder* bad = nullptr;
  Build([&] {
    bad = Add(Objects::Create("bad"), "bad");
    Add(Objects::Create("good"), "good");
  });
  bad->throwInUpdate = true;
  Frames(2);
  EXPECT_EQ(std::count(log.begin(), log.end(), "good:update"), 2);
  auto errors = trace.Of("error");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0]["text"].get<std::string>().find("Recorder.Update"), std::string::npos);
}

TEST_F(Objects_, FindSkipsInactiveAndTagsWork) {
  Build([&] {
    Objects::Create("x")->SetTag("Player");
    GameObject* hidden = Objects::Create("y");
    hidden->SetTag("Music");
    hidden->SetActive(false);
  });
  EXPECT_NE(Objects::Find("x"), nullptr);
  EXPECT_EQ(Objects::Find("y"), nullptr);
  EXPECT_NE(Objects::FindWithTag("Player"), nullptr);
  EXPECT_EQ(Objects::FindWithTag("Music"), nullptr);
}

TEST_F(Objects_, SetParentKeepsWorldPlacementEvenWhenMirrored) {
  GameObject *a = nullptr, *b = nullptr;
  Build([&] {
    a = Objects::Create("mirrored");
    a->transform().SetLocalPosition({3, 1, 10});
    a->transform().SetLocalEulerAngles({0, 30, 0});
    a->transform().SetLocalScale({-1, 1, 1});
    b = Objects::Create("b");
    b->transform().SetPosition({5, 2, 7});
    b->transform().SetEulerAngles({0, 90, 0});
  });
  b->SetParent(a, true);
  EXPECT_NEAR(glm::distance(b->transform().position(), Vec3(5, 2, 7)), 0, 1e-4f);
  EXPECT_NEAR(std::abs(glm::dot(b->transform().rotation(), EulerToQuat({0, 90, 0}))), 1, 1e-4f);
  // A point on the mirrored side lands where the matrix says.
  GameObject* c = Objects::Create("c", a);
  c->transform().SetLocalPosition({1, 0, 0});
  Vec3 expect = Vec3(3, 1, 10) + EulerToQuat({0, 30, 0}) * Vec3(-1, 0, 0);
  EXPECT_NEAR(glm::distance(c->transform().position(), expect), 0, 1e-4f);
}

TEST_F(Objects_, TemplatesBuildFreshTreesPlacedInTheScene) {
  int built = 0;
  Templates::Register("Prefabs/Thing", Template{"Thing", [&] {
                                           ++built;
                                           GameObject* r = Objects::Create("Thing");
                                           Objects::Create("Part", r);
                                           Add(r, "t");
                                           return r;
                                         }});
  Template t = Templates::Load("Prefabs/Thing");
  ASSERT_TRUE(t);
  GameObject* a = Objects::Instantiate(t, {1, 2, 3}, EulerToQuat({0, 90, 0}));
  GameObject* b = Objects::Instantiate(t, {0, 0, 0}, QuatIdentity());
  EXPECT_EQ(built, 2);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->transform().position(), Vec3(1, 2, 3));
  EXPECT_EQ(a->FindChild("Part")->parent(), a);
  EXPECT_EQ(std::count(log.begin(), log.end(), "t:awake"), 2);
  EXPECT_FALSE(Templates::Load("Prefabs/Nothing"));
}

TEST_F(Objects_, MessagesReachActiveObjectsOnly) {
  struct Receiver : Script {
    std::vector<std::string> got;
    void Ping() { got.push_back("ping"); }
    void Say(const std::string& s) { got.push_back(s); }
    const MessageTable& Messages() const override {
      static const MessageTable t{On("Ping", &Receiver::Ping), On("Say", &Receiver::Say)};
      return t;
    }
  };
  Receiver* r = nullptr;
  GameObject* o = nullptr;
  Build([&] {
    o = Objects::Create("r");
    r = o->AddComponent<Receiver>();
  });
  Objects::SendMessage(o, "Ping");
  Objects::SendMessage(o, "Say", "hello");
  Objects::SendMessage(o, "Unknown");
  o->SetActive(false);
  Objects::SendMessage(o, "Ping");
  Objects::SendMessage(nullptr, "Ping");
  EXPECT_EQ(r->got, (std::vector<std::string>{"ping", "hello"}));
  EXPECT_EQ(trace.Of("message").size(), 2u);
}

namespace {

// Spawns an object with a Recorder when its body enters a trigger, as the
// rider's collision script spawns the next patch.
struct SpawnOnTrigger : Script {
  Recorder* spawned = nullptr;
  void OnTriggerEnter(GameObject&) override {
    if (g_log) g_log->push_back("trigger");
    spawned = Objects::Create("spawned")->AddComponent<Recorder>();
    spawned->id = "spawned";
  }
};

}  // namespace

TEST_F(Objects_, WhatATriggerCallbackMakesStartsBeforeThatFramesUpdatesAndIsNeverDrawnUnstarted) {
  GameObject* gate = engine.CreateObject("Gate", nullptr);
  gate->transform().SetPosition(Vec3(0, 0, 10));
  auto* volume = gate->AddComponent<Collider>();
  volume->size = Vec3(2);
  volume->isTrigger = true;
  GameObject* body = engine.CreateObject("Body", nullptr);
  body->AddComponent<KinematicBody>();
  body->AddComponent<Collider>()->size = Vec3(1);
  body->AddComponent<SpawnOnTrigger>();
  Add(body, "body");
  engine.onRender = [&] { log.push_back("render"); };
  Frames(2);
  log.clear();

  body->transform().SetPosition(Vec3(0, 0, 10));
  Frames(1);
  // (Its awake and enable come inside AddComponent, before it has its id.)
  std::erase_if(log, [](const std::string& e) { return e.starts_with(":"); });
  EXPECT_EQ(log, (std::vector<std::string>{"trigger", "spawned:start", "body:update", "spawned:update",
                                           "render"}));
}

namespace {
// On its way out it adds to its own tree, tries to save a child, starts a
// sequence and asks for the destroy of a component beside it.
struct Meddler : Script {
  Ref<GameObject> outsider;  // a live object elsewhere, pulled in
  Ref<Component> neighbour;
  Sequence Forever() {
    for (;;) co_await Wait(1);
  }
  void OnDestroy() override {
    Objects::Create("made on the way out", &gameObject());
    if (outsider) outsider->SetParent(&gameObject());
    gameObject().child(0)->SetParent(nullptr);
    StartSequence(Forever());
    Objects::Destroy(neighbour.get());
  }
};
}  // namespace

// Whatever destroy callbacks add to the dying tree goes with it, and nothing
// of it outlives the destroy: an object left behind would keep a freed
// parent, a sequence a freed owner, and a component denied its OnDestroy
// (an engine component unregisters there) would be advanced after the free.
TEST_F(Objects_, WhatDestroyCallbacksDoToTheDyingTreeGoesWithIt) {
  GameObject* a = nullptr;
  GameObject* outsider = nullptr;
  Build([&] {
    a = Objects::Create("a");
    Objects::Create("child", a);
    outsider = Objects::Create("outsider");
    auto* m = a->AddComponent<Meddler>();
    m->neighbour = Add(a, "neighbour");
    m->outsider = outsider;
    Objects::Create("bystander");
  });
  Frames(1);
  log.clear();
  ::testing::internal::CaptureStderr();
  Objects::Destroy(a);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(engine.liveObjectCount(), 1u);  // the bystander
  ASSERT_EQ(engine.roots().size(), 1u);
  EXPECT_EQ(engine.roots()[0]->name(), "bystander");
  EXPECT_EQ(log, (std::vector<std::string>{"neighbour:disable", "neighbour:destroy"}));
  EXPECT_NE(err.find("cannot start a timed sequence on a script being destroyed"), std::string::npos) << err;
  EXPECT_NE(err.find("\"child\" is being destroyed"), std::string::npos) << err;
  Frames(3);  // nothing of it is touched again
}

namespace {
// Runs its action in its first Update.
struct Once : Script {
  std::function<void()> act;
  void Update() override {
    if (auto a = std::exchange(act, nullptr)) a();
  }
};
}  // namespace

// A tree asked to go goes as it stands at the end of the frame: what later
// scripts of the same frame add under it goes with it and gets its
// callbacks, and a part they move out of it first stays.
TEST_F(Objects_, ATreeAskedToGoGoesAsItStandsWhenTheFrameEnds) {
  GameObject *tree = nullptr, *other = nullptr;
  Once *first = nullptr, *second = nullptr;
  Build([&] {
    tree = Objects::Create("tree");
    Objects::Create("stays", Objects::Create("part", tree));
    other = Objects::Create("other");
    first = Objects::Create("first")->AddComponent<Once>();
    second = Objects::Create("second")->AddComponent<Once>();
  });
  Frames(1);
  Ref<GameObject> stays(tree->FindChild("part/stays")), part(tree->FindChild("part"));
  first->act = [&] {
    Objects::Destroy(other);  // another tree asked to go before it
    Objects::Destroy(tree);
  };
  second->act = [&] {
    Add(Objects::Create("late", tree), "late");
    stays->SetParent(nullptr);
  };
  log.clear();
  Frames(1);
  // Awake and OnEnable (logged before its name is set), then its way out.
  EXPECT_EQ(log, (std::vector<std::string>{":awake", ":enable", "late:disable", "late:destroy"}));
  EXPECT_FALSE(part);
  EXPECT_TRUE(stays);
  EXPECT_EQ(stays->parent(), nullptr);
  EXPECT_EQ(engine.liveObjectCount(), 3u);  // stays, first, second
}
