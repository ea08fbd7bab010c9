#include <gtest/gtest.h>

#include "EngineFixture.h"

using namespace flume;
using flume::testing::EngineTest;

namespace {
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
