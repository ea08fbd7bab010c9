#include <gtest/gtest.h>

#include "DialogFixture.h"

namespace flume::testing::dialog_tests {
namespace {

class RateDialogTest : public DialogTest {
 protected:
  GameObject* Panel() const { return dialogs.rateDialog->FindChild("Panel"); }
  float PanelY() const { return Panel()->transform().localPosition().y; }
  void OpenPrompt() {
    LoadLevel();
    Frames(2);
    ClearTrace();
    dialogs.rateDialog->SetActive(true);
  }
};

class RateSoundTest : public RateDialogTest, public ::testing::WithParamInterface<int> {};

TEST_P(RateSoundTest, RatingStoresAndLogsWhateverTheSoundSwitch) {
  const bool soundOn = GetParam() == 0;
  Settings::SetInt("Sfx", GetParam());
  OpenPrompt();
  RunFor(0.5f);
  EXPECT_FLOAT_EQ(PanelY(), RateScript::kShownY);
  EXPECT_EQ(SoundsOn("RateDialog"),
            soundOn ? std::vector<std::string>{"oneshot:dialog_in"} : std::vector<std::string>{});

  Click(dialogs.rateDialog, "Panel/Rate");
  EXPECT_FALSE(dialogs.rateDialog->activeSelf());  // at once
  EXPECT_EQ(Writes("DidRate"), std::vector<int>{1});
  EXPECT_EQ(LoggedEvents(), std::vector<std::string>{"Rate Click"});
  EXPECT_EQ(SoundsOn("ButtonSound"),
            soundOn ? std::vector<std::string>{"play:click"} : std::vector<std::string>{});
}

TEST_P(RateSoundTest, NotNowSlidesOutThenClosesAndStoresNothing) {
  const bool soundOn = GetParam() == 0;
  Settings::SetInt("Sfx", GetParam());
  OpenPrompt();
  RunFor(0.5f);
  ClearTrace();
  Click(dialogs.rateDialog, "Panel/NotNow");
  EXPECT_EQ(SoundsOn("RateDialog"),
            soundOn ? std::vector<std::string>{"oneshot:dialog_out"} : std::vector<std::string>{});
  EXPECT_EQ(SoundsOn("ButtonSound"),
            soundOn ? std::vector<std::string>{"play:click"} : std::vector<std::string>{});
  RunFor(0.6f);
  EXPECT_TRUE(dialogs.rateDialog->activeSelf());
  EXPECT_LT(PanelY(), RateScript::kShownY);
  RunFor(0.1f);
  EXPECT_FALSE(dialogs.rateDialog->activeSelf());
  EXPECT_FLOAT_EQ(PanelY(), RateScript::kHiddenY);
  EXPECT_TRUE(Writes("DidRate").empty());
  EXPECT_TRUE(LoggedEvents().empty());
}

// The prompt comes up where the level-failed dialog's buttons were: a tap
// that lands as it settles (meant for Restart) must not rate.
TEST_F(RateDialogTest, ATapInThePromptsFirstMomentsRatesNothing) {
  OpenPrompt();
  auto tapRate = [&] {
    GameObject* rate = dialogs.rateDialog->FindChild("Panel/Rate");
    const Vec2 screen = UI::CanvasRect(*rate).center + Vec2(kCanvasWidth, kCanvasHeight) * 0.5f;
    for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Ended}) {
      InputFrame in;
      in.touches.push_back({0, screen, phase});
      engine.SetInput(in);
      engine.Frame(kDt);
    }
  };
  RunFor(0.3f);  // the panel has all but settled; the button is under the finger
  EXPECT_NEAR(PanelY(), RateScript::kShownY, 20);
  tapRate();
  EXPECT_TRUE(Writes("DidRate").empty());
  EXPECT_TRUE(dialogs.rateDialog->activeSelf());
  RunFor(0.2f);
  tapRate();
  EXPECT_EQ(Writes("DidRate"), std::vector<int>{1});
}

INSTANTIATE_TEST_SUITE_P(Sfx, RateSoundTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "SoundOn" : "SoundOff"; });

// HideDialog closes at once and leaves a slide-out pending on the inactive
// panel; the next opening's slide-in (0.1 s later) takes the panel over.
TEST_F(RateDialogTest, PendingSlideOutIsTakenOverByTheNextOpening) {
  OpenPrompt();
  RunFor(0.5f);
  Objects::SendMessage(dialogs.rateDialog, "HideDialog");
  EXPECT_FALSE(dialogs.rateDialog->activeSelf());
  RunFor(0.5f);
  EXPECT_FLOAT_EQ(PanelY(), RateScript::kShownY);  // nothing moves while inactive
  ASSERT_TRUE(Tween::IsTweening(*Panel()));

  dialogs.rateDialog->SetActive(true);
  engine.Frame(kDt);
  EXPECT_LT(PanelY(), RateScript::kShownY);  // the pending slide-out runs first
  RunFor(1);
  EXPECT_FLOAT_EQ(PanelY(), RateScript::kShownY);
  EXPECT_TRUE(dialogs.rateDialog->activeSelf());
  EXPECT_FALSE(Tween::IsTweening(*Panel()));
}

// Rate pressed while the not-now slide-out still runs closes the dialog with
// that slide pending; its completion belongs to the dialog that was left and
// must not close the next opening as soon as it runs again.
TEST_F(RateDialogTest, ALeftSlideOutDoesNotCloseTheNextOpening) {
  OpenPrompt();
  RunFor(0.5f);
  Click(dialogs.rateDialog, "Panel/NotNow");
  RunFor(0.6f);  // 0.05 s of the 0.65-s slide left
  Click(dialogs.rateDialog, "Panel/Rate");
  ASSERT_FALSE(dialogs.rateDialog->activeSelf());
  dialogs.rateDialog->SetActive(true);
  RunFor(1);
  EXPECT_TRUE(dialogs.rateDialog->activeSelf());
  EXPECT_FLOAT_EQ(PanelY(), RateScript::kShownY);
}

TEST_F(RateDialogTest, ReopensFromWhereNotNowLeftIt) {
  OpenPrompt();
  RunFor(0.5f);
  Click(dialogs.rateDialog, "Panel/NotNow");
  RunFor(1);
  ClearTrace();
  dialogs.rateDialog->SetActive(true);
  RunFor(0.05f);
  EXPECT_FLOAT_EQ(PanelY(), RateScript::kHiddenY);  // still in the 0.1-s delay
  RunFor(0.5f);
  EXPECT_FLOAT_EQ(PanelY(), RateScript::kShownY);
  EXPECT_EQ(SoundsOn("RateDialog"), std::vector<std::string>{"oneshot:dialog_in"});
}

TEST_F(RateDialogTest, QuitLogsAndQuitsWithoutStoring) {
  OpenPrompt();
  Objects::SendMessage(dialogs.rateDialog, "QuitClicked");
  EXPECT_TRUE(Application::state().quitRequested);
  bool logged = false;
  for (auto& f : trace.Of("log"))
    if (f.dump().find("退出键在此") != std::string::npos) logged = true;
  EXPECT_TRUE(logged);
  EXPECT_TRUE(trace.Of("setting").empty());
}

// After one rating no later failure brings the prompt back, and a second
// rating just writes the same 1 again.
TEST_F(RateDialogTest, RatingEndsThePromptForGood) {
  Constansts::gameOverCount = 3;
  LoadLevel();
  Frames(2);
  CrashToGameOver();
  RunFor(1.7f);
  ASSERT_TRUE(dialogs.rateDialog->activeSelf());
  Click(dialogs.rateDialog, "Panel/Rate");
  dialogs.rateDialog->SetActive(true);
  Click(dialogs.rateDialog, "Panel/Rate");
  EXPECT_EQ(Writes("DidRate"), (std::vector<int>{1, 1}));

  Constansts::gameOverCount = 6;
  Click(dialogs.levelFailedDialog, "Dialog/Menu/Restart");
  Frames(3);
  ASSERT_EQ(levelBuilds, 2);
  Frames(2);
  CrashToGameOver();
  RunFor(2);
  EXPECT_FALSE(dialogs.rateDialog->activeSelf());
  EXPECT_TRUE(dialogs.levelFailedDialog->FindChild("Dialog")->activeSelf());
}

}  // namespace
}  // namespace flume::testing::dialog_tests
