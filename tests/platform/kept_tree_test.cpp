// A build-once template's instances come from a clone made ahead, outside the
// scene; a destroyed clone's objects are freed over the following frames.
// Neither may show anywhere the game or a player could see it.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace flume
