// The main menu's buttons that open phone pages (Like, More Games, Privacy
// Policy, and Rate Us, whose prompt rates the game in the phone's store) show
// greyed out and are out of the pointer's and the keys' reach when there is no
// phone side (Scores opens the device's own board then, scores_board_test);
// with one they all work as on the phone. The rider selection's Rate Us too.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Android.h"
#include "platform/Engine.h"
#include "platform/EngineFixture.h"
#include "scenes/GameContent.h"

namespace flume {
namespace {

class PhoneOnlyButtons : public ::testing::Test {
 protected:
  Engine engine{EngineConfig{.seed = 3}};
  void SetUp() override { RegisterGameContent(); }

  void OpenMenu() {
    Scenes::Load("MainMenu");
    engine.ApplySceneLoad();
    for (int i = 0; i < 60; ++i) engine.Frame(1.0f / 60);  // past the press guard
  }
  static std::vector<std::string> Reachable() {
    std::vector<std::string> names;
    for (Button* b : UI::ReachableButtons()) names.push_back(b->gameObject().name());
    return names;
  }
  static GameObject& Menu(const std::string& name) {
    GameObject* o = Objects::Find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
};

const char* const kPhoneOnly[] = {"Like", "MoreApps", "Privacy", "RateUs"};

TEST_F(PhoneOnlyButtons, GreyedOutAndUnreachableWithoutAPhoneSide) {
  ASSERT_EQ(Android::backend(), nullptr);
  OpenMenu();
  const std::vector<std::string> reachable = Reachable();
  EXPECT_NE(std::find(reachable.begin(), reachable.end(), "Play"), reachable.end());
  for (const char* name : kPhoneOnly) {
    SCOPED_TRACE(name);
    GameObject& o = Menu(name);
    EXPECT_EQ(std::find(reachable.begin(), reachable.end(), name), reachable.end());
    EXPECT_EQ(UI::HitTest(UI::CanvasRect(o).center), nullptr);
    EXPECT_TRUE(o.GetComponent<Button>()->unavailable);
    EXPECT_LE(o.GetComponent<Image>()->color.w, UI::kUnavailableShade + 1e-4f);
  }
  // The rest keeps its full colour.
  EXPECT_FLOAT_EQ(Menu("Garage").GetComponent<Image>()->color.w, 1.0f);
}

TEST_F(PhoneOnlyButtons, LiveWithAPhoneSide) {
  testing::SilentPhoneSide phone;
  Android::ScopedBackend scope(&phone);
  OpenMenu();
  const std::vector<std::string> reachable = Reachable();
  for (const char* name : {"Like", "MoreApps", "Leaderboard", "Privacy", "RateUs"}) {
    SCOPED_TRACE(name);
    GameObject& o = Menu(name);
    EXPECT_NE(std::find(reachable.begin(), reachable.end(), name), reachable.end());
    EXPECT_EQ(UI::HitTest(UI::CanvasRect(o).center), o.GetComponent<Button>());
    EXPECT_FALSE(o.GetComponent<Button>()->unavailable);
  }
}

TEST_F(PhoneOnlyButtons, TheSelectionsRateUsOnlyWithAPhoneSide) {
  for (const bool withPhone : {false, true}) {
    SCOPED_TRACE(withPhone ? "phone side" : "none");
    testing::SilentPhoneSide phone;
    Android::ScopedBackend scope(withPhone ? &phone : nullptr);
    Scenes::Load("SelectionScene");
    engine.ApplySceneLoad();
    for (int i = 0; i < 60; ++i) engine.Frame(1.0f / 60);
    GameObject& rate = Menu("Rate");
    const std::vector<std::string> reachable = Reachable();
    EXPECT_EQ(rate.GetComponent<Button>()->unavailable, !withPhone);
    EXPECT_EQ(std::find(reachable.begin(), reachable.end(), "Rate") != reachable.end(), withPhone);
    EXPECT_NE(std::find(reachable.begin(), reachable.end(), "Rider1"), reachable.end());
  }
}

}  // namespace
}  // namespace flume
