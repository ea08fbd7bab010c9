#include <gtest/gtest.h>

#include "DialogFixture.h"

namespace flume::testing::dialog_tests {
namespace {

class WatchVideoTest : public DialogTest {
 protected:
  VideoAdsDouble* videoAds = nullptr;
  bool callsBack = true;

  void SetUp() override {
    DialogTest::SetUp();
    makeAds = [this](GameObject* o) {
      videoAds = o->AddComponent<VideoAdsDouble>();
      videoAds->callsBack = callsBack;
      videoAds->videoSeconds = 1;
      return videoAds;
    };
  }
  GameObject* Panel() const { return dialogs.watchVideoDialog->FindChild("Panel"); }
  float PanelY() const { return Panel()->transform().localPosition().y; }
  // A run that crashes into the continue offer.
  void CrashIntoOffer() {
    StartRun();
    SetScore(42);
    hudCoins->text = "5";
    ClearTrace();
    CrashToGameOver();
  }
};

TEST_F(WatchVideoTest, FirstGameOverOffersTheVideoInsteadOfTheLevelFailedDialog) {
  CrashIntoOffer();
  EXPECT_TRUE(dialogs.watchVideoDialog->activeSelf());
  EXPECT_FALSE(dialogs.levelFailedDialog->activeSelf());
  RunFor(0.06f);
  EXPECT_TRUE(SoundsOn("WatchVideoDialog").empty());
  RunFor(0.5f);
  EXPECT_FLOAT_EQ(PanelY(), WatchVideoDialogScript::kShownY);
  EXPECT_EQ(SoundsOn("WatchVideoDialog"), std::vector<std::string>{"oneshot:dialog_in"});
}

TEST_F(WatchVideoTest, WatchedVideoContinuesTheRunAndParksThePanel) {
  CrashIntoOffer();
  RunFor(0.5f);
  const float scored = score->score;
  ClearTrace();
  Click(dialogs.watchVideoDialog, "Panel/Yes");
  EXPECT_EQ(SoundsOn("ButtonSound"), std::vector<std::string>{"play:click"});
  ASSERT_EQ(AdsCalls("ShowVideoNetworkAd"), 1u);
  EXPECT_EQ(trace.Of("ads").back()["args"], (nlohmann::json{"WatchVideoDialog", "true"}));

  RunFor(0.9f);  // the video plays; the dialog waits
  EXPECT_TRUE(dialogs.watchVideoDialog->activeSelf());
  EXPECT_TRUE(Constansts::isGameOver);

  RunFor(0.2f);  // called back
  EXPECT_FALSE(dialogs.watchVideoDialog->activeSelf());
  EXPECT_EQ(Panel()->transform().localPosition(), Vec3(0, WatchVideoDialogScript::kHiddenY, 0));
  EXPECT_FALSE(Constansts::isGameOver);
  EXPECT_FALSE(Constansts::isCrashed);
  EXPECT_TRUE(hud->activeSelf());
  EXPECT_FALSE(dialogs.levelFailedDialog->activeSelf());
  // The run goes on with its score, and the next crash of the scene goes
  // straight to the level-failed dialog.
  const Vec3 where = rider->transform().position();
  RunFor(0.5f);
  EXPECT_GT(rider->transform().position().z, where.z);
  EXPECT_GT(score->score, scored);
  CrashToGameOver();
  EXPECT_TRUE(dialogs.levelFailedDialog->activeSelf());
  EXPECT_FALSE(dialogs.watchVideoDialog->activeSelf());
}

TEST_F(WatchVideoTest, NotNowSlidesOutBeforeTheLevelFailedDialogOpens) {
  CrashIntoOffer();
  RunFor(0.5f);
  ClearTrace();
  Click(dialogs.watchVideoDialog, "Panel/NotNow");
  EXPECT_EQ(SoundsOn("WatchVideoDialog"), std::vector<std::string>{"oneshot:dialog_out"});
  EXPECT_EQ(SoundsOn("ButtonSound"), std::vector<std::string>{"play:click"});
  RunFor(0.4f);
  EXPECT_TRUE(dialogs.watchVideoDialog->activeSelf());
  EXPECT_FALSE(dialogs.levelFailedDialog->activeSelf());
  RunFor(0.1f);
  EXPECT_FALSE(dialogs.watchVideoDialog->activeSelf());
  EXPECT_TRUE(dialogs.levelFailedDialog->activeSelf());
  EXPECT_FLOAT_EQ(PanelY(), WatchVideoDialogScript::kHiddenY);
  engine.Frame(kDt);
  EXPECT_EQ(Settings::GetInt("High Score"), 42);
  EXPECT_EQ(Settings::GetInt("Coins"), 5);
}

// The video's callback arrives while the not-now slide-out still runs: the
// run goes on and the dialog closes with that slide pending. Its completion
// belongs to the dialog that was left: at the next opening it must neither
// close the offer nor open the level-failed dialog.
TEST_F(WatchVideoTest, ALeftSlideOutDoesNotCloseTheNextOpening) {
  CrashIntoOffer();
  RunFor(0.5f);
  Click(dialogs.watchVideoDialog, "Panel/Yes");
  RunFor(0.6f);
  Click(dialogs.watchVideoDialog, "Panel/NotNow");
  RunFor(0.4f);  // called back with 0.05 s of the 0.45-s slide left
  ASSERT_FALSE(dialogs.watchVideoDialog->activeSelf());
  ASSERT_FALSE(Constansts::isGameOver);
  dialogs.watchVideoDialog->SetActive(true);
  RunFor(1);
  EXPECT_TRUE(dialogs.watchVideoDialog->activeSelf());
  EXPECT_FALSE(dialogs.levelFailedDialog->activeSelf());
  EXPECT_FLOAT_EQ(PanelY(), WatchVideoDialogScript::kShownY);
}

TEST_F(WatchVideoTest, SoundOffSilencesTheDialogButChangesNothingElse) {
  Settings::SetInt("Sfx", 1);
  CrashIntoOffer();
  RunFor(0.5f);
  Click(dialogs.watchVideoDialog, "Panel/Yes");
  RunFor(1.2f);
  EXPECT_TRUE(SoundsOn("WatchVideoDialog").empty());
  EXPECT_TRUE(SoundsOn("ButtonSound").empty());
  EXPECT_EQ(AdsCalls("ShowVideoNetworkAd"), 1u);
  EXPECT_FALSE(dialogs.watchVideoDialog->activeSelf());
  EXPECT_FALSE(Constansts::isGameOver);
}

class SilentVideoTest : public WatchVideoTest {
 protected:
  void SetUp() override {
    callsBack = false;
    WatchVideoTest::SetUp();
  }
};

TEST_F(SilentVideoTest, NoCallbackLeavesTheOfferOpenAndTheRunOver) {
  CrashIntoOffer();
  RunFor(0.5f);
  Click(dialogs.watchVideoDialog, "Panel/Yes");
  RunFor(5);
  EXPECT_TRUE(dialogs.watchVideoDialog->activeSelf());
  EXPECT_TRUE(Constansts::isGameOver);
  EXPECT_FALSE(dialogs.levelFailedDialog->activeSelf());
}

}  // namespace
}  // namespace flume::testing::dialog_tests
