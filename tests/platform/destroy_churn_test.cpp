// Objects that create, destroy, move and switch each other from every
// callback the engine makes (Update, OnEnable, OnDisable, OnDestroy, a
// sequence's resumption), with timed destroys, component destroys and scene
// loads mixed in. Run under the sanitizers it is the destroy machinery's
// hardest use; every live object must stay in the scene tree throughout.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/Engine.h"

namespace flume {
namespace {

struct Churn {
  std::mt19937 rng;
  std::vector<Ref<GameObject>> made;
  int loads = 0;
  bool quiet = false;  // the engine is going: act no more
  bool kept = false;   // some objects come from a build-once template (cloned, freed later)
  int instances = 0;
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(rng); }
  size_t Live() {
    std::erase_if(made, [](const Ref<GameObject>& r) { return !r; });
    return made.size();
  }
  GameObject* AnyLive() {
    for (int tries = 0; tries < 4 && !made.empty(); ++tries)
      if (GameObject* o = made[static_cast<size_t>(Pick(static_cast<int>(made.size())))].get()) return o;
    return nullptr;
  }
};
Churn* g_churn = nullptr;

const Template& KeptTemplate();

class Chaos : public Script {
 public:
  std::string TypeName() const override { return "Chaos"; }
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Chaos>(*this); }
  void OnEnable() override { Act(1); }
  void Update() override { Act(2); }
  void OnDisable() override { Act(1); }
  void OnDestroy() override { Act(1); }

 private:
  Sequence Later(float wait) {
    co_await Wait(wait);
    Act(2);
  }
  void Act(int most) {
    Churn& c = *g_churn;
    if (c.quiet) return;
    for (int n = c.Pick(most + 1); n > 0; --n) {
      GameObject* target = c.AnyLive();
      const size_t live = c.Live();
      switch (live < 40 ? 0 : c.Pick(10)) {
        case 0:
        case 1:
          if (live < 150 && c.kept && c.Chance(0.2)) {
            ++c.instances;
            if (GameObject* k = Objects::Instantiate(KeptTemplate())) {
              c.made.emplace_back(k);
              for (GameObject* part : k->children()) c.made.emplace_back(part);
              if (target && c.Chance(0.7)) k->SetParent(target);
            }
          } else if (live < 150) {
            GameObject* o = Objects::Create("o", c.Chance(0.7) ? target : nullptr);
            c.made.emplace_back(o);
            o->AddComponent<Chaos>();
            if (c.Chance(0.3)) o->AddComponent<Collider>()->isTrigger = true;
            if (c.Chance(0.2)) o->AddComponent<AudioSource>();
            if (c.Chance(0.1)) o->AddComponent<PathMover>();
          }
          break;
        case 2:
          if (target) Objects::Destroy(target, c.Chance(0.5) ? 0.0f : 0.05f * static_cast<float>(c.Pick(10)));
          break;
        case 3:
          if (target && !target->components().empty())
            Objects::Destroy(target->components()[static_cast<size_t>(c.Pick(static_cast<int>(target->components().size())))].get());
          break;
        case 4:
          if (target) target->SetActive(c.Chance(0.5));
          break;
        case 5:
          if (target) target->SetParent(c.Chance(0.2) ? nullptr : c.AnyLive());
          break;
        case 6:
          if (!gameObject().destroyRequested()) StartSequence(Later(0.05f * static_cast<float>(c.Pick(6))));
          break;
        case 7:
          if (c.Chance(0.02)) {
            ++c.loads;
            Scenes::Load("Churn");
          }
          break;
        case 8:
          if (target && target->components().size() < 8) target->AddComponent<Chaos>();
          break;
        default:
          Objects::Destroy(&gameObject());
          break;
      }
    }
  }
};

const Template& KeptTemplate() {
  static const Template t{"Kept",
                          [] {
                            GameObject* r = Objects::Create("kept");
                            r->AddComponent<Chaos>();
                            for (int i = 0; i < 3; ++i) {
                              GameObject* part = Objects::Create("part", r);
                              part->AddComponent<Chaos>();
                              part->AddComponent<Collider>()->isTrigger = true;
                            }
                            return r;
                          },
                          /*buildOnce=*/true};
  return t;
}

// Objects in the scene tree; every live object must be one of them.
size_t Reachable(const Engine& engine) {
  size_t n = 0;
  std::vector<GameObject*> stack(engine.roots().begin(), engine.roots().end());
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    ++n;
    stack.insert(stack.end(), o->children().begin(), o->children().end());
  }
  return n;
}

void Churn_(bool kept) {
  ::testing::internal::CaptureStderr();  // the engine's many refusals
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Churn churn{std::mt19937(seed)};
    churn.kept = kept;
    g_churn = &churn;
    {
      Engine engine{EngineConfig{.seed = seed}};
      struct Quiet {
        Churn& c;
        ~Quiet() { c.quiet = true; }
      } quietAtTheEnd{churn};
      Scenes::Register("Churn", 0, [&] {
        for (int i = 0; i < 20; ++i) {
          GameObject* o = Objects::Create("root");
          churn.made.emplace_back(o);
          o->AddComponent<Chaos>();
        }
      });
      Scenes::Register("Empty", 1, [] {});
      Scenes::Load("Churn");
      engine.ApplySceneLoad();
      for (int i = 0; i < 1500; ++i) {
        engine.Frame(1.0f / 30);
        ASSERT_EQ(Reachable(engine), engine.liveObjectCount()) << "frame " << i;
      }
      EXPECT_GT(churn.loads, 0);
      if (kept) {
        EXPECT_GT(churn.instances, 0);
      }
      // Leaving for an empty scene takes every object of the old one along,
      // however the callbacks on the way out reshuffle the tree (what they
      // create at the top level belongs to the new scene).
      Scenes::Load("Empty");
      engine.ApplySceneLoad();
      EXPECT_EQ(Reachable(engine), engine.liveObjectCount());
    }
    g_churn = nullptr;
  }
  ::testing::internal::GetCapturedStderr();
}

TEST(DestroyChurn, CallbacksThatReshuffleTheTreeLeaveNoObjectOutsideIt) { Churn_(false); }

// The same with trees cloned from a kept one among them: taken from the clone
// made ahead, destroyed, freed over the following frames.
TEST(DestroyChurn, ClonesOfAKeptTreeAmongThemToo) { Churn_(true); }

}  // namespace
}  // namespace flume
