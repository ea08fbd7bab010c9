// A build-once template's instances come from a clone made ahead, outside the
// scene; a destroyed clone's objects are freed over the following frames.
// Neither may show anywhere the game or a player could see it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineFixture.h"

namespace flume {
namespace {

using testing::EngineTest;

// Counts the copies of itself alive, and logs its callbacks.
struct Counted : Script {
  static inline int alive = 0;
  static inline std::vector<std::string> log;
  std::string label;
  explicit Counted(std::string l) : label(std::move(l)) { ++alive; }
  Counted(const Counted& o) : Script(o), label(o.label) { ++alive; }
  ~Counted() override { --alive; }
  std::string TypeName() const override { return "Counted"; }
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Counted>(*this); }
  void Awake() override { log.push_back(label + ":awake"); }
  void Start() override { log.push_back(label + ":start"); }
  void OnDestroy() override { log.push_back(label + ":destroy"); }
};

class KeptTree : public EngineTest {
 protected:
  void SetUp() override {
    Counted::alive = 0;
    Counted::log.clear();
  }
  void TearDown() override {}
  Template thing{"Thing",
                 [] {
                   GameObject* r = Objects::Create("Thing");
                   r->AddComponent<Counted>("root");
                   for (int i = 0; i < 20; ++i) Objects::Create("Part " + std::to_string(i), r);
                   return r;
                 },
                 /*buildOnce=*/true};
};

TEST_F(KeptTree, TheCloneMadeAheadIsNowhereUntilItIsTaken) {
  Build([&] { Templates::Prepare(thing); });
  // The kept tree and the clone ready for the first instance.
  EXPECT_EQ(Counted::alive, 2);
  EXPECT_EQ(engine.liveObjectCount(), 0u);
  EXPECT_TRUE(engine.roots().empty());
  EXPECT_EQ(Objects::Find("Thing"), nullptr);
  EXPECT_TRUE(Counted::log.empty()) << "nothing of it has come alive";

  GameObject* a = Objects::Instantiate(thing, {1, 2, 3}, QuatIdentity());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(engine.liveObjectCount(), 21u);
  EXPECT_EQ(Objects::Find("Thing"), a);
  EXPECT_EQ(a->transform().position(), Vec3(1, 2, 3));
  EXPECT_EQ(Counted::log, (std::vector<std::string>{"root:awake"}));

  // The next clone is made over the following frames, still out of sight.
  Frames(30);
  EXPECT_EQ(Counted::alive, 3);
  EXPECT_EQ(engine.liveObjectCount(), 21u);
  EXPECT_EQ(engine.roots().size(), 1u);
  EXPECT_EQ(Counted::log, (std::vector<std::string>{"root:awake", "root:start"}));

  GameObject* b = Objects::Instantiate(thing, {0, 0, 0}, QuatIdentity());
  EXPECT_NE(a, b);
  EXPECT_EQ(b->childCount(), 20u);
  EXPECT_EQ(b->child(19)->name(), "Part 19");
  EXPECT_EQ(engine.liveObjectCount(), 42u);
}

// A kept tree's local matrices are built once and copied into every clone:
// a clone is placed, and follows later changes, exactly as a tree built anew.
TEST_F(KeptTree, ACloneIsPlacedAsATreeBuiltAnewToTheBit) {
  const auto build = [] {
    GameObject* r = Objects::Create("Arm");
    GameObject* upper = Objects::Create("Upper", r);
    upper->transform().SetLocalPosition({0.3f, 1.7f, -2.1f});
    upper->transform().SetLocalEulerAngles({10, 33, -7});
    upper->transform().SetLocalScale({1.3f, 0.7f, 1.1f});
    GameObject* hand = Objects::Create("Hand", upper);
    hand->transform().SetLocalPosition({-0.9f, 0.25f, 4.5f});
    hand->transform().SetLocalEulerAngles({-41, 5, 88});
    return r;
  };
  const Template kept{"Arm", build, /*buildOnce=*/true};
  const Template fresh{"Arm anew", build, /*buildOnce=*/false};
  Build([&] { Templates::Prepare(kept); });
  const auto place = [](GameObject* r, int step) {
    GameObject* upper = r->child(0);
    GameObject* hand = upper->child(0);
    switch (step) {
      case 1: hand->transform().SetLocalScale(Vec3(1.3f)); break;
      case 2: upper->transform().SetLocalPosition({2.5f, -1, 0.125f}); break;
      case 3: r->transform().SetRotation(EulerToQuat({0, 90, 0})); break;
      default: break;
    }
  };
  // Two clones: the one made at once and one made over the frames after.
  for (int instance = 0; instance < 2; ++instance) {
    const Vec3 at(12.5f * (instance + 1), -3, 1000.75f);
    const Quat turn = EulerToQuat({0, 17.5f + instance, 0});
    GameObject* a = Objects::Instantiate(kept, at, turn);
    GameObject* b = Objects::Instantiate(fresh, at, turn);
    ASSERT_TRUE(a && b);
    for (int step = 0; step < 4; ++step) {
      place(a, step);
      place(b, step);
      const Transform& ha = a->child(0)->child(0)->transform();
      const Transform& hb = b->child(0)->child(0)->transform();
      EXPECT_EQ(ha.localToWorld(), hb.localToWorld()) << "instance " << instance << ", step " << step;
      EXPECT_EQ(a->child(0)->transform().localToWorld(), b->child(0)->transform().localToWorld())
          << "instance " << instance << ", step " << step;
    }
    Frames(80);
  }
}

TEST_F(KeptTree, ADestroyedCloneIsGoneAtOnceAndItsMemoryComesBackWithinFrames) {
  Build([&] { Templates::Prepare(thing); });
  GameObject* a = Objects::Instantiate(thing, {0, 0, 0}, QuatIdentity());
  a->child(3)->AddComponent<Counted>("added");  // not from the kept tree
  Frames(60);  // the next clone is ready
  ASSERT_EQ(Counted::alive, 4);
  Ref<GameObject> root(a), part(a->child(3));
  Ref<Counted> copied(a->GetComponent<Counted>()), added(a->child(3)->GetComponent<Counted>());

  Objects::Destroy(a);
  Frames(1);
  EXPECT_FALSE(root);
  EXPECT_FALSE(part);
  EXPECT_FALSE(copied);
  EXPECT_FALSE(added);
  EXPECT_TRUE(root.dangling());
  EXPECT_EQ(engine.liveObjectCount(), 0u);
  EXPECT_EQ(Counted::log.back(), "added:destroy");
  EXPECT_EQ(Counted::alive, 3) << "what the clone gained in its life goes at once";

  Frames(10);
  EXPECT_EQ(Counted::alive, 2) << "the kept tree and the next clone are all that stay";
}

// Logs its lifecycle hooks to Counted's log. A component of the engine's
// kind (not a script) with hooks of its own, one of them out of sight of
// AddComponent: neither may be passed over at a clone's birth.
struct Hooked : Component {
  std::string label;
  explicit Hooked(std::string l) : label(std::move(l)) {}
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Hooked>(*this); }
  void OnDisable() override { Counted::log.push_back(label + ":disable"); }

 private:
  void OnEnable() override { Counted::log.push_back(label + ":enable"); }
};
struct Plain : Component {
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Plain>(*this); }
};
static_assert(InheritsNoLifecycleHooks<Plain>);
static_assert(!InheritsNoLifecycleHooks<Hooked>);
static_assert(!InheritsNoLifecycleHooks<Counted>);

// Shows its object's hidden sibling "Hidden" when it wakes: a branch hidden
// when the tree was cloned comes alive in the middle of the birth.
struct ShowsHidden : Counted {
  ShowsHidden() : Counted("shows") {}
  std::string TypeName() const override { return "ShowsHidden"; }
  std::unique_ptr<Component> Clone() const override { return std::make_unique<ShowsHidden>(*this); }
  void Awake() override {
    Counted::Awake();
    if (GameObject* h = gameObject().parent()->FindChild("Hidden")) h->SetActive(true);
  }
};

// The same tree built anew or cloned from a kept one: a mix of scripts,
// hooked and plain components, a hidden branch, parts switched on and off.
GameObject* BuildMixed() {
  GameObject* r = Objects::Create("Mixed");
  r->AddComponent<Plain>();
  r->AddComponent<Counted>("root");
  GameObject* a = Objects::Create("A", r);
  a->AddComponent<Hooked>("a");
  a->AddComponent<Plain>();
  GameObject* hidden = Objects::Create("Hidden", r);
  hidden->SetActive(false);
  Objects::Create("Inner", hidden)->AddComponent<Hooked>("inner");
  Objects::Create("B", a)->AddComponent<Counted>("b");
  return r;
}

GameObject* BuildMixedShowingItsHiddenBranch() {
  GameObject* r = BuildMixed();
  r->FindChild("A")->AddComponent<ShowsHidden>();
  return r;
}

TEST_F(KeptTree, ACloneHasTheCallbacksOfATreeBuiltAnewInTheSameOrder) {
  const Template anew{"Mixed", BuildMixed};
  const Template cloned{"Mixed", BuildMixed, /*buildOnce=*/true};
  // Each way: laid alone, laid inside a builder that then changes it before
  // it comes alive, then switched over and destroyed.
  auto run = [&](const Template& t) {
    Counted::log.clear();
    Build([&] { Templates::Prepare(t); });
    GameObject* first = Objects::Instantiate(t, {0, 0, 0}, QuatIdentity());
    Frames(1);
    Build([&] {
      GameObject* second = Objects::Instantiate(t, {1, 0, 0}, QuatIdentity());
      second->FindChild("Hidden")->SetActive(true);
      second->FindChild("A")->AddComponent<Hooked>("added");
    });
    Frames(1);
    first->FindChild("A")->SetActive(false);
    first->FindChild("A")->SetActive(true);
    Objects::Destroy(first);
    Frames(1);
    std::vector<std::string> log = Counted::log;
    for (GameObject* r : std::vector<GameObject*>(engine.roots())) Objects::Destroy(r);
    Frames(1);
    return log;
  };
  const std::vector<std::string> built = run(anew);
  EXPECT_EQ(run(cloned), built);
  EXPECT_NE(std::find(built.begin(), built.end(), "a:enable"), built.end());
  EXPECT_NE(std::find(built.begin(), built.end(), "inner:enable"), built.end());

  // Its hidden branch shown by a callback of the birth itself.
  const Template showingAnew{"Showing", BuildMixedShowingItsHiddenBranch};
  const Template showingCloned{"Showing", BuildMixedShowingItsHiddenBranch, /*buildOnce=*/true};
  const std::vector<std::string> shown = run(showingAnew);
  EXPECT_EQ(run(showingCloned), shown);
  const auto awake = std::find(shown.begin(), shown.end(), "shows:awake");
  ASSERT_NE(awake, shown.end());
  EXPECT_EQ(*std::next(awake), "inner:enable") << "shown as the script wakes";
}

// Dies with its tree and says what it sees of the tree's plain components
// (those the destroy reaches before it read as going, the others not yet),
// then adds one to a part already passed, which is not going until the
// destroy comes back for it.
struct Watcher : Script {
  static inline std::vector<std::string> seen;
  static inline Ref<Component> added;
  std::string TypeName() const override { return "Watcher"; }
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Watcher>(*this); }
  void OnDestroy() override {
    GameObject* tree = gameObject().parent();
    GameObject* before = tree->FindChild("Before");
    GameObject* after = tree->FindChild("After");
    auto say = [](const char* what, bool there) { seen.push_back(std::string(what) + (there ? ":there" : ":going")); };
    say("before", before->HasComponent<Plain>());
    say("own", gameObject().HasComponent<Plain>());
    say("after", after->HasComponent<Plain>());
    say("after, all", !after->GetComponents<Plain>().empty());
    auto* late = before->AddComponent<Hooked>("late");
    added = late;
    say("added", before->HasLiveComponent(*late));
    say("before, again", before->HasComponent<Plain>());
  }
};

GameObject* BuildWatched() {
  GameObject* r = Objects::Create("Watched");
  Objects::Create("Before", r)->AddComponent<Plain>();
  GameObject* w = Objects::Create("Watch", r);
  w->AddComponent<Watcher>();
  w->AddComponent<Plain>();
  GameObject* after = Objects::Create("After", r);
  after->AddComponent<Plain>();
  after->AddComponent<Plain>();
  return r;
}

TEST_F(KeptTree, ADyingScriptSeesWhichPlainComponentsOfItsTreeAreGoingAsTheDestroyReachesThem) {
  for (const bool once : {false, true}) {
    SCOPED_TRACE(once ? "cloned" : "built anew");
    const Template t{"Watched", BuildWatched, once};
    Watcher::seen.clear();
    Build([&] { Templates::Prepare(t); });
    GameObject* tree = Objects::Instantiate(t, {0, 0, 0}, QuatIdentity());
    Frames(1);
    Ref<Component> plain(tree->FindChild("After")->GetComponent<Plain>());
    Objects::Destroy(tree);
    Frames(1);
    EXPECT_EQ(Watcher::seen, (std::vector<std::string>{"before:going", "own:there", "after:there",
                                                       "after, all:there", "added:there",
                                                       "before, again:going"}));
    EXPECT_FALSE(plain);
    EXPECT_TRUE(plain.dangling());
    EXPECT_FALSE(Watcher::added) << "added to a dying object, it goes with it";
    EXPECT_EQ(engine.liveObjectCount(), 0u);
    EXPECT_EQ(Counted::log, std::vector<std::string>{}) << "never awoken: no OnDisable, no OnDestroy";
  }
}

}  // namespace
}  // namespace flume
