#include <gtest/gtest.h>

#include "EngineFixture.h"

using namespace flume;
using flume::testing::EngineTest;

namespace {
// Records what reaches it after a scene load was asked for.
struct Leftover : Script {
  std::vector<std::string>* seen = nullptr;  // outlives the object
  void Done() { seen->push_back(gameObject().name() + ": tween done"); }
  const MessageTable& Messages() const override {
    static const MessageTable t{On("Done", &Leftover::Done)};
    return t;
  }
  Sequence After(double s) {
    co_await Wait(s);
    seen->push_back(gameObject().name() + ": sequence woke");
  }
};

class SceneFlow : public EngineTest {
 protected:
  void SetUp() override {
    Scenes::Register("Boot", 0, [] { Objects::Create("boot-thing"); });
    Scenes::Register("Menu", 1, [] {
      Objects::Create("menu-thing");
      GameObject* keep = Objects::Create("Music");
      Objects::DontDestroyOnLoad(keep);
    });
    Scenes::LoadByIndex(0);
    engine.ApplySceneLoad();
  }
};
}  // namespace

TEST_F(SceneFlow, LoadRequestTakesEffectBeforeTheNextFrame) {
  EXPECT_EQ(Scenes::activeName(), "Boot");
  EXPECT_EQ(Scenes::activeBuildIndex(), 0);
  Frames(5);
  Scenes::Load("Menu");
  EXPECT_NE(Objects::Find("boot-thing"), nullptr);  // still this frame
  Frames(1);
  EXPECT_EQ(Objects::Find("boot-thing"), nullptr);
  EXPECT_NE(Objects::Find("menu-thing"), nullptr);
  EXPECT_EQ(Scenes::activeBuildIndex(), 1);
  EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.0, 1e-9);
  auto scenes = trace.Of("scene");
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[1]["name"], "Menu");
  EXPECT_EQ(scenes[1]["index"], 1);
}

TEST_F(SceneFlow, SurvivingObjectsAreKeptByTheNextLoad) {
  Scenes::Load("Menu");
  Frames(1);
  Ref<GameObject> music(Objects::Find("Music"));
  Scenes::Load("Boot");
  Frames(1);
  EXPECT_TRUE(music);
  EXPECT_EQ(Objects::Find("menu-thing"), nullptr);
}

TEST_F(SceneFlow, AnUnknownSceneIsAnErrorAndTheCurrentSceneStays) {
  Scenes::Load("Nowhere");
  Frames(1);
  EXPECT_EQ(Scenes::activeName(), "Boot");
  EXPECT_NE(Objects::Find("boot-thing"), nullptr);
  EXPECT_EQ(trace.Of("error").size(), 1u);
}

// Between the load request and the load, the rest of the frame still runs:
// the old scene's tweens and timed sequences must not act any more (a
// dialog's slide completion freezing time for the next scene, say), while
// the objects that survive the load go on as usual.
TEST_F(SceneFlow, ALoadRequestStopsTheLeavingScenesTweensAndSequences) {
  std::vector<std::string> seen;
  auto make = [&](const char* name, bool survive) {
    GameObject* o = Objects::Create(name);
    if (survive) Objects::DontDestroyOnLoad(o);
    auto* l = o->AddComponent<Leftover>();
    l->seen = &seen;
    Tween::Start(*o, TweenSpec{.target = Vec3(1, 0, 0), .duration = 0.05f, .completeMessage = "Done"});
    l->StartSequence(l->After(0.05));
    return o;
  };
  GameObject* panel = make("panel", false);
  GameObject* keeper = make("keeper", true);
  // A surviving object's tween whose completion goes to a leaving one.
  Tween::Start(*keeper, TweenSpec{.kind = TweenKind::Scale,
                                  .target = Vec3(2),
                                  .duration = 0.05f,
                                  .completeMessage = "Done",
                                  .completeTarget = Ref<GameObject>(panel)});
  Frames(2);  // part of the way
  ASSERT_TRUE(seen.empty());
  Scenes::Load("Menu");
  Frames(2);  // everything falls due in the frame that loads
  EXPECT_EQ(seen, (std::vector<std::string>{"keeper: sequence woke", "keeper: tween done"}));
  EXPECT_EQ(keeper->transform().localPosition(), Vec3(1, 0, 0));
  EXPECT_EQ(keeper->transform().localScale(), Vec3(2));
}
