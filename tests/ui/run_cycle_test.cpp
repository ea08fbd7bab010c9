#include <gtest/gtest.h>

#include <cmath>

#include "DialogFixture.h"

namespace flume::testing::dialog_tests {
namespace {

class RunCycleTest : public DialogTest {
 protected:
  // Rides for `seconds` after the start-up, picks up `coins`, crashes and
  // waits for the level-failed dialog to open and settle.
  float RideAndFail(float seconds, int coins) {
    RunFor(kStartUp);
    EXPECT_TRUE(Constansts::isGameStarted);
    EXPECT_TRUE(mover->moving());
    RunFor(seconds);
    hudCoins->text = std::to_string(coins);
    const float scored = score->score;
    CrashToGameOver();
    EXPECT_TRUE(dialogs.levelFailedDialog->activeSelf());
    RunFor(1);
    return scored;
  }
  void Restart() {
    Click(dialogs.levelFailedDialog, "Dialog/Menu/Restart");
    Frames(3);  // the loading screen, then "Level"
    ASSERT_EQ(Scenes::activeName(), "Level");
  }
};

TEST_F(RunCycleTest, RunAfterRunCarriesTheBestAndTheCoins) {
  LoadLevel();
  const float first = RideAndFail(4, 3);
  const int best = ScoreScript::Shown(first);
  ASSERT_GT(best, 0);
  EXPECT_EQ(Settings::GetInt("High Score"), best);
  EXPECT_EQ(TextAt(dialogs.levelFailedDialog, "Dialog/Best"), std::to_string(best));
  EXPECT_EQ(Settings::GetInt("Coins"), 3);

  Restart();
  EXPECT_EQ(levelBuilds, 2);
  EXPECT_FALSE(Constansts::isCrashed);
  EXPECT_FALSE(Constansts::isGameOver);
  EXPECT_FALSE(Constansts::isGameStarted);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_EQ(score->highScoreText->text, std::to_string(best));

  // A shorter second run, paused once on the way: nothing beats the best.
  RunFor(kStartUp);
  hudPause->Click();
  RunFor(1);
  EXPECT_EQ(TextAt(dialogs.pauseDialog, "Panel/Best"), std::to_string(best));
  Click(dialogs.pauseDialog, "Panel/Resume");
  RunFor(1);
  ASSERT_FALSE(Constansts::isGamePaused);
  ClearTrace();
  hudCoins->text = "4";
  CrashToGameOver();
  RunFor(1);
  EXPECT_LT(score->score, first);
  const int second = ScoreScript::Shown(score->score);
  EXPECT_TRUE(Writes("High Score").empty());
  EXPECT_EQ(TextAt(dialogs.levelFailedDialog, "Dialog/Best"), std::to_string(best));
  EXPECT_EQ(TextAt(dialogs.levelFailedDialog, "Dialog/TotalCoins"), "7");
  EXPECT_EQ(Settings::GetInt("Coins"), 7);
  EXPECT_FALSE(dialogs.rateDialog->activeSelf());

  // The third failure since the run began from the menus brings the prompt;
  // a longer ride makes a new best.
  Restart();
  const float third = RideAndFail(8, 1);
  EXPECT_GT(third, first);
  EXPECT_EQ(Settings::GetInt("High Score"), ScoreScript::Shown(third));
  EXPECT_EQ(Settings::GetInt("Coins"), 8);
  // Every run that ended is on the board of best runs, best first, with its
  // rider; pausing entered none.
  std::vector<int32_t> boardScores;
  for (const BestRun& run : BestRuns::Top()) {
    boardScores.push_back(run.score);
    EXPECT_EQ(run.rider, Settings::GetInt("Character", 0));
  }
  EXPECT_EQ(boardScores, (std::vector<int32_t>{ScoreScript::Shown(third), best, second}));
  RunFor(0.6f);
  EXPECT_TRUE(dialogs.rateDialog->activeSelf());
  Click(dialogs.rateDialog, "Panel/NotNow");
  RunFor(1.2f);
  EXPECT_EQ(dialogs.levelFailedDialog->FindChild("Dialog")->transform().localPosition(), Vec3(0));

  // And on: the fourth run starts clean.
  Restart();
  RunFor(kStartUp);
  EXPECT_TRUE(mover->moving());
  EXPECT_EQ(Constansts::gameOverCount, 4);
}

}  // namespace
}  // namespace flume::testing::dialog_tests
