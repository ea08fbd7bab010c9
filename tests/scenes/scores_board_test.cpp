// The main menu's Scores without a phone side: a board of the best runs kept
// on this device, opened by the button, left with its Back button or the
// back key (which then does not also open the exit dialog). With a phone side
// the button keeps the phone's behaviour and there is no board.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/Android.h"
#include "platform/Engine.h"
#include "platform/EngineFixture.h"
#include "scenes/GameContent.h"
#include "scenes/Riders.h"

namespace flume {
namespace {

constexpr float kDt = 1.0f / 60;

class ScoresBoard : public ::testing::Test {
 protected:
  Engine engine{EngineConfig{.seed = 3}};
  void SetUp() override {
    // The days on the board are the player's; these are read in UTC.
    setenv("TZ", "UTC", 1);
    tzset();
    RegisterGameContent();
    engine.focus().enabled = true;
  }
  void OpenMenu() {
    Scenes::Load("MainMenu");
    engine.ApplySceneLoad();
    RunFor(1);
  }
  void RunFor(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) Input({});
  }
  void Input(std::vector<std::string> keys, std::vector<Touch> touches = {}) {
    InputFrame in;
    in.keysDown = std::move(keys);
    in.touches = std::move(touches);
    engine.SetInput(in);
    engine.Frame(kDt);
  }
  // A finger down and up on the middle of the named object, as a player taps it.
  void Tap(const std::string& name) {
    GameObject* o = Objects::Find(name);
    ASSERT_NE(o, nullptr) << name;
    const Vec2 at = UI::CanvasRect(*o).center + Vec2(kCanvasWidth, kCanvasHeight) * 0.5f;
    for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Ended}) Input({}, {Touch{0, at, phase}});
  }
  static bool Active(const std::string& name) {
    GameObject* o = Objects::Find(name);
    return o && o->activeInHierarchy();
  }
  static std::string TextOf(const std::string& row, const char* column) {
    GameObject* r = Objects::Find(row);
    GameObject* o = r ? r->FindChild(column) : nullptr;
    Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  static std::vector<std::string> Reachable() {
    std::vector<std::string> names;
    for (Button* b : UI::ReachableButtons()) names.push_back(b->gameObject().name());
    return names;
  }
};

TEST_F(ScoresBoard, OpensWithTheRunsBestFirstAndTheBackKeyClosesIt) {
  engine.bestRuns().Enter({120, 1798012345, 0});
  engine.bestRuns().Enter({290, 1798000000, 1});
  engine.bestRuns().Enter({120, 1797000000, 3});  // level with the first, and earlier: ahead of it
  OpenMenu();
  ASSERT_FALSE(Objects::Find("Leaderboard")->GetComponent<Button>()->unavailable);
  ASSERT_FALSE(Active("ScoresDialog"));
  Tap("Leaderboard");
  RunFor(1);  // the slide in
  ASSERT_TRUE(Active("ScoresDialog"));

  const std::vector<std::vector<std::string>> expected{
      {"1", "290", riders::DisplayName(1), "2026-12-23"},
      {"2", "120", riders::DisplayName(3), "2026-12-11"},
      {"3", "120", riders::DisplayName(0), "2026-12-23"}};
  for (size_t i = 0; i < expected.size(); ++i) {
    const std::string row = "Row" + std::to_string(i + 1);
    SCOPED_TRACE(row);
    EXPECT_TRUE(Active(row));
    EXPECT_EQ((std::vector<std::string>{TextOf(row, "Rank"), TextOf(row, "Score"), TextOf(row, "Rider"),
                                        TextOf(row, "Date")}),
              expected[i]);
  }
  EXPECT_FALSE(Active("Row4"));
  EXPECT_FALSE(Active("Row10"));
  EXPECT_FALSE(Active("Empty"));
  // The board covers the menu: its Back is all the pointer and the keys reach.
  EXPECT_EQ(Reachable(), std::vector<std::string>{"Back"});

  // Past the menu's own back-key wait, the key closes the board and nothing else.
  RunFor(3);
  Input({"escape"});
  RunFor(1);
  EXPECT_FALSE(Active("ScoresDialog"));
  EXPECT_FALSE(Active("ExitDialog"));
  Input({"escape"});  // with the board gone the key is the menu's again
  RunFor(1);
  EXPECT_TRUE(Active("ExitDialog"));
}

TEST_F(ScoresBoard, AnEmptyBoardSaysSoAndItsBackButtonCloses) {
  OpenMenu();
  Tap("Leaderboard");
  RunFor(1);
  ASSERT_TRUE(Active("ScoresDialog"));
  EXPECT_TRUE(Active("Empty"));
  EXPECT_FALSE(Active("Row1"));
  // A run entered while the board is away shows the next time it opens.
  Tap("Back");
  RunFor(1);
  EXPECT_FALSE(Active("ScoresDialog"));
  engine.bestRuns().Enter({55, 1798012345, 2});
  Tap("Leaderboard");
  RunFor(1);
  EXPECT_FALSE(Active("Empty"));
  EXPECT_EQ(TextOf("Row1", "Score"), "55");
}

TEST_F(ScoresBoard, WithAPhoneSideTheButtonKeepsThePhonesBehaviour) {
  testing::SilentPhoneSide phone;
  Android::ScopedBackend scope(&phone);
  engine.bestRuns().Enter({120, 1798012345, 0});
  OpenMenu();
  EXPECT_EQ(Objects::Find("ScoresDialog"), nullptr);
  Tap("Leaderboard");
  RunFor(1);
  EXPECT_EQ(Objects::Find("ScoresDialog"), nullptr);
  EXPECT_NE(std::find(Reachable().begin(), Reachable().end(), std::string("Play")), Reachable().end());
}

}  // namespace
}  // namespace flume
