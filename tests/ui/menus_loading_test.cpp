// The boot screen and the loading screen: process settings, waits, the music
// object's end and the single load of the target.

#include <gtest/gtest.h>

#include "MenusFixture.h"
#include "ui/LoadingScript.h"
#include "ui/MainLoadingScene.h"
#include "ui/MenuSupport.h"

using namespace flume;
using flume::testing::MenusTest;

namespace {

class BootScreen : public MenusTest {};

TEST_F(BootScreen, FixesTheProcessSettingsAndOpensTheMainMenuAfterThreeSeconds) {
  Enter("Boot", 0, [] { Objects::Create("Boot")->AddComponent<MainLoadingScene>(); });
  // Set as soon as the object is created, before any frame.
  EXPECT_EQ(Application::state().vSyncCount, 0);
  EXPECT_EQ(Application::state().targetFrameRate, 60);
  EXPECT_EQ(Application::state().sleepTimeout, Application::kNeverSleep);

  RunFor(2.9);
  EXPECT_EQ(Scenes::activeName(), "Boot");
  RunFor(0.2);
  EXPECT_EQ(Scenes::activeName(), "MainMenu");
  EXPECT_EQ(SceneLoads(), (std::vector<std::string>{"Boot", "MainMenu"}));
  // They hold after the boot screen has gone.
  EXPECT_EQ(Application::state().targetFrameRate, 60);
  EXPECT_EQ(Application::state().vSyncCount, 0);
}

class LoadingScreen : public MenusTest {
 protected:
  void EnterLoading() {
    Enter("LoadingScene", 2, [] { Objects::Create("Loading")->AddComponent<LoadingScript>(); });
  }
};

TEST_F(LoadingScreen, LoadsItsTargetOnceFivePointTwoSecondsAfterItStarts) {
  Constansts::SceneToLoad = "SelectionScene";
  EnterLoading();
  const double started = Time::unscaledTime();
  double loadedAt = -1;
  for (int i = 0; i < 60 * 10; ++i) {
    engine.Frame(kDt);
    if (loadedAt < 0 && Scenes::activeName() == "SelectionScene") loadedAt = Time::unscaledTime();
  }
  ASSERT_GT(loadedAt, 0);
  // The wait starts with the first frame and ends in the frame that reaches 5.2 s.
  EXPECT_NEAR(loadedAt - started, LoadingScript::kWaitSeconds + kDt, kDt + 1e-6);
  EXPECT_EQ(SceneLoads(), (std::vector<std::string>{"LoadingScene", "SelectionScene"}));
}

TEST_F(LoadingScreen, EndsTheMenuMusicJustBeforeItsLoad) {
  Constansts::SceneToLoad = "Level";
  EnterLoading();
  Settings::SetInt("Sfx", 0);
  Ref<GameObject> music(menus::CreateMusicObject());
  ASSERT_TRUE(music);
  EXPECT_EQ(music->name(), "Music");
  EXPECT_TRUE(music->surviveLoads());
  RunFor(5.0);
  EXPECT_TRUE(music) << "the music plays on through the wait";
  RunFor(0.5);
  EXPECT_FALSE(music);
  EXPECT_EQ(Scenes::activeName(), "Level");
}

TEST_F(LoadingScreen, WithSoundOffThereIsNoMusicToEnd) {
  Settings::SetInt("Sfx", 1);
  Constansts::SceneToLoad = "Level";
  EnterLoading();
  RunFor(5.5);
  EXPECT_EQ(Scenes::activeName(), "Level");
  EXPECT_TRUE(trace.Of("error").empty());
}

TEST_F(LoadingScreen, TakesTheFacadeItFinds) {
  Constansts::SceneToLoad = "Level";
  Enter("LoadingScene", 2, [] {
    Objects::Create("AdsManager")->AddComponent<AdsManager>();
    Objects::Create("Loading")->AddComponent<LoadingScript>();
  });
  Frames(1);
  auto* s = Objects::Find("Loading")->GetComponent<LoadingScript>();
  EXPECT_TRUE(s->adsManager);
  RunFor(5.5);
  EXPECT_EQ(Scenes::activeName(), "Level");
}

}  // namespace
