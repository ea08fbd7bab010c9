#include <gtest/gtest.h>

#include <algorithm>

#include "DialogFixture.h"

namespace flume::testing::dialog_tests {
namespace {

class PauseDialogTest : public DialogTest {
 protected:
  GameObject* Panel() const { return dialogs.pauseDialog->FindChild("Panel"); }
  // Steps frames until cond holds (at most `limit` frames); returns the game
  // time that passed.
  template <class F>
  double GameTimeUntil(F cond, int limit = 200) {
    const double t0 = Time::time();
    for (int i = 0; i < limit && !cond(); ++i) engine.Frame(kDt);
    EXPECT_TRUE(cond());
    return Time::time() - t0;
  }
};

enum class Opener { HudButton, Escape };
// Readable parameters in test names (the default prints raw bytes, padding included).
void PrintTo(Opener o, std::ostream* os) { *os << (o == Opener::HudButton ? "HUD button" : "Escape"); }

class PauseOpenTest : public PauseDialogTest, public ::testing::WithParamInterface<Opener> {
 protected:
  void Open() {
    if (GetParam() == Opener::HudButton)
      hudPause->Click();
    else
      PressKey("escape");
  }
};

// The two stages of pausing and resuming, opened either way.
TEST_P(PauseOpenTest, HoldsAtOnceFreezesAfterSlideInAndReleasesAfterSlideOut) {
  StartRun();
  ASSERT_TRUE(mover->moving());
  ClearTrace();

  // Escape acts inside the frame it goes down in, the HUD button between
  // frames; either way the slide-in's clock starts at the clock of that moment.
  Open();
  const double t0 = Time::time();
  EXPECT_TRUE(Constansts::isGamePaused);
  EXPECT_TRUE(mover->paused());
  EXPECT_TRUE(dialogs.pauseDialog->activeSelf());
  EXPECT_FALSE(hud->activeSelf());
  EXPECT_EQ(LoggedEvents(), std::vector<std::string>{"Paused"});
  EXPECT_EQ(AdsCalls("ShowHZInterstitial"), 1u);
  EXPECT_EQ(SoundsOn("GamePlaySound"), std::vector<std::string>{"pause:gameplay_music"});

  // Game time runs while the panel slides in, then stops at once.
  double opened = 0;
  int framesAtOne = 0;
  while (Time::timeScale() != 0 && framesAtOne < 100) {
    engine.Frame(kDt);
    ++framesAtOne;
  }
  opened = Time::time() - t0;
  EXPECT_GE(opened, 0.45 - 1e-4);
  EXPECT_LT(opened, 0.45 + kDt);
  EXPECT_EQ(Panel()->transform().localPosition(), Vec3(0));
  EXPECT_EQ(SoundsOn("PauseDialog"), std::vector<std::string>{"oneshot:dialog_in"});

  // Frozen: neither game time, the rider nor the score moves, and Escape
  // does not resume.
  const Vec3 where = rider->transform().position();
  const float scored = score->score;
  const double frozenAt = Time::time();
  Frames(20);
  PressKey("escape");
  Frames(20);
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_EQ(Time::time(), frozenAt);
  EXPECT_EQ(rider->transform().position(), where);
  EXPECT_EQ(score->score, scored);
  EXPECT_TRUE(dialogs.pauseDialog->activeSelf());

  Click(dialogs.pauseDialog, "Panel/Resume");
  EXPECT_EQ(Time::timeScale(), 1);  // at once
  EXPECT_TRUE(Constansts::isGamePaused);
  EXPECT_EQ(LoggedEvents(), (std::vector<std::string>{"Paused", "Resumed"}));

  // The rider waits for the end of the slide-out.
  const double released = GameTimeUntil([] { return !Constansts::isGamePaused; });
  EXPECT_GE(released, 0.45 - 1e-4);
  EXPECT_LT(released, 0.45 + kDt);
  EXPECT_FALSE(dialogs.pauseDialog->activeSelf());
  EXPECT_TRUE(hud->activeSelf());
  EXPECT_FLOAT_EQ(Panel()->transform().localPosition().y, PauseScript::kHiddenY);
  EXPECT_FALSE(mover->paused());
  const Vec3 before = rider->transform().position();
  Frames(2);
  EXPECT_GT(rider->transform().position().z, before.z);
  EXPECT_GT(score->score, scored);
}

INSTANTIATE_TEST_SUITE_P(Openers, PauseOpenTest, ::testing::Values(Opener::HudButton, Opener::Escape),
                         [](const auto& info) {
                           return info.param == Opener::HudButton ? "HudButton" : "Escape";
                         });

TEST_F(PauseDialogTest, RiderStandsStillForTheWholeSlideOut) {
  StartRun();
  hudPause->Click();
  RunFor(1);
  ASSERT_EQ(Time::timeScale(), 0);
  Click(dialogs.pauseDialog, "Panel/Resume");
  const Vec3 where = rider->transform().position();
  const double t0 = Time::time();
  while (Constansts::isGamePaused) {
    EXPECT_EQ(rider->transform().position(), where) << "after " << Time::time() - t0 << " s";
    engine.Frame(kDt);
  }
  // Game time ran during the slide-out: timed sequences were not frozen.
  EXPECT_GT(Time::time(), t0);
}

// Resume pressed before the panel has finished sliding in: at once, inside
// the slide-in's 0.1-s delay, and while it slides.
class PauseEarlyResumeTest : public PauseDialogTest, public ::testing::WithParamInterface<float> {};

TEST_P(PauseEarlyResumeTest, ResumingDuringTheSlideInNeverFreezesTime) {
  StartRun();
  hudPause->Click();
  RunFor(GetParam());
  ASSERT_EQ(Time::timeScale(), 1);
  Click(dialogs.pauseDialog, "Panel/Resume");
  RunFor(1);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(Constansts::isGamePaused);
  EXPECT_FALSE(dialogs.pauseDialog->activeSelf());
  EXPECT_FLOAT_EQ(Panel()->transform().localPosition().y, PauseScript::kHiddenY);
  EXPECT_TRUE(mover->moving());
}

INSTANTIATE_TEST_SUITE_P(After, PauseEarlyResumeTest, ::testing::Values(0.0f, 0.05f, 0.3f),
                         [](const auto& info) {
                           return "Ms" + std::to_string(static_cast<int>(info.param * 1000 + 0.5f));
                         });

struct BestCase {
  int stored;
  float score;
  const char* label;  // the dialog's best label
  int written;        // -1: nothing stored
};
void PrintTo(const BestCase& c, std::ostream* os) { *os << "stored " << c.stored << ", score " << c.score; }

class PauseBestTest : public PauseDialogTest, public ::testing::WithParamInterface<BestCase> {};

TEST_P(PauseBestTest, StoresTheBestOnlyWhenBeaten) {
  const BestCase c = GetParam();
  if (c.stored > 0) Settings::SetInt("High Score", c.stored);
  LoadLevel();
  Frames(2);
  SetScore(c.score);
  score->highScoreText->text = std::to_string(c.stored);  // what the HUD shows below the best
  ClearTrace();
  hudPause->Click();
  EXPECT_EQ(TextAt(dialogs.pauseDialog, "Panel/Score"), ScoreScript::Format(c.score));
  EXPECT_EQ(TextAt(dialogs.pauseDialog, "Panel/Best"), c.label);
  if (c.written < 0) {
    EXPECT_TRUE(Writes("High Score").empty());
  } else {
    EXPECT_EQ(Writes("High Score"), std::vector<int>{c.written});
  }
}

constexpr const char* kBestCaseNames[] = {"Below", "EqualIsNotBeaten", "StoredAsShown", "FirstRunEver",
                                          "NothingScored"};

INSTANTIATE_TEST_SUITE_P(Cases, PauseBestTest,
                         ::testing::Values(BestCase{50, 40.4f, "50", -1},   // below
                                           BestCase{50, 50.0f, "50", -1},   // equal is not beaten
                                           BestCase{50, 75.9f, "76", 76},   // stored as the label shows it
                                           BestCase{0, 12.5f, "13", 13},    // first run ever
                                           BestCase{0, 0.0f, "0", -1}),     // nothing scored yet
                         [](const auto& info) { return std::string(kBestCaseNames[info.index]); });

struct SoundCase {
  int sfx;
  bool sounds;
};
void PrintTo(const SoundCase& c, std::ostream* os) { *os << "Sfx " << c.sfx; }

class PauseSoundTest : public PauseDialogTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(PauseSoundTest, SoundSwitchGatesEverySoundButNotTheEvents) {
  const SoundCase c = GetParam();
  Settings::SetInt("Sfx", c.sfx);
  if (c.sfx == 1) Audio::SetPaused(true);  // as the main menu leaves it
  StartRun();
  ClearTrace();
  hudPause->Click();
  RunFor(1);
  Click(dialogs.pauseDialog, "Panel/Resume");
  RunFor(1);

  const auto clicks = SoundsOn("ButtonSound");
  const auto dialogSounds = SoundsOn("PauseDialog");
  const auto musicOps = SoundsOn("GamePlaySound");
  if (c.sounds) {
    EXPECT_EQ(clicks, (std::vector<std::string>{"play:click", "play:click"}));
    EXPECT_EQ(dialogSounds, (std::vector<std::string>{"oneshot:dialog_in", "oneshot:dialog_out"}));
    EXPECT_EQ(musicOps, (std::vector<std::string>{"pause:gameplay_music", "play:gameplay_music"}));
    EXPECT_FALSE(Audio::paused());
  } else {
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(dialogSounds.empty());
    EXPECT_EQ(musicOps, std::vector<std::string>{"pause:gameplay_music"});
    EXPECT_TRUE(Audio::paused());  // closing does not lift the global pause
  }
  EXPECT_EQ(LoggedEvents(), (std::vector<std::string>{"Paused", "Resumed"}));
  EXPECT_FALSE(Constansts::isGamePaused);
}

INSTANTIATE_TEST_SUITE_P(Switch, PauseSoundTest,
                         ::testing::Values(SoundCase{0, true}, SoundCase{1, false}),
                         [](const auto& info) { return info.param.sounds ? "On" : "Off"; });

TEST_F(PauseDialogTest, SoundSwitchTogglesStoreSpriteAndGlobalPause) {
  StartRun();
  hudPause->Click();
  RunFor(1);
  Image* sfx = dialogs.pauseDialog->FindChild("Panel/Sound")->GetComponent<Image>();
  EXPECT_EQ(sfx->sprite, "icon_sound_on");
  ClearTrace();

  Click(dialogs.pauseDialog, "Panel/Sound");  // off: no click
  EXPECT_EQ(Settings::GetInt("Sfx"), 1);
  EXPECT_EQ(sfx->sprite, "icon_sound_off");
  EXPECT_TRUE(Audio::paused());
  EXPECT_TRUE(SoundsOn("ButtonSound").empty());

  Click(dialogs.pauseDialog, "Panel/Sound");  // on: the click, then the switch
  EXPECT_EQ(Settings::GetInt("Sfx"), 0);
  EXPECT_EQ(sfx->sprite, "icon_sound_on");
  EXPECT_FALSE(Audio::paused());
  EXPECT_EQ(SoundsOn("ButtonSound"), std::vector<std::string>{"play:click"});

  // Off again, then resume: no music and the global pause stays.
  Click(dialogs.pauseDialog, "Panel/Sound");
  ClearTrace();
  Click(dialogs.pauseDialog, "Panel/Resume");
  RunFor(1);
  EXPECT_TRUE(SoundsOn("GamePlaySound").empty());
  EXPECT_TRUE(Audio::paused());

  // The next opening shows the off sprite from the start.
  sfx->sprite = "icon_sound_on";
  hudPause->Click();
  EXPECT_EQ(sfx->sprite, "icon_sound_off");
}

struct LeaveCase {
  const char* button;
  const char* event;  // null: none
  const char* scene;  // the scene loaded by the click
  const char* sceneToLoad;
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.button; }

class PauseLeaveTest : public PauseDialogTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(PauseLeaveTest, LeavesUnpausedAtNormalTime) {
  const LeaveCase c = GetParam();
  StartRun();
  hudPause->Click();
  RunFor(1);
  ASSERT_EQ(Time::timeScale(), 0);
  ClearTrace();
  Click(dialogs.pauseDialog, c.button);
  EXPECT_FALSE(Constansts::isGamePaused);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_EQ(Constansts::SceneToLoad, c.sceneToLoad);
  EXPECT_EQ(SoundsOn("ButtonSound"), std::vector<std::string>{"play:click"});
  if (c.event)
    EXPECT_EQ(LoggedEvents(), std::vector<std::string>{c.event});
  else
    EXPECT_TRUE(LoggedEvents().empty());
  engine.Frame(kDt);
  EXPECT_EQ(Scenes::activeName(), c.scene);
}

// Left in the very frame in which the slide-in ends: its completion comes
// after the click and must not freeze the next scene (the loading screen
// would wait at 0 % for ever).
TEST_P(PauseLeaveTest, LeavingAsTheSlideInEndsStillLeavesNormalTime) {
  StartRun();
  hudPause->Click();
  const double t0 = Time::time();
  while (Time::time() + kDt - t0 < 0.45 - 1e-4) engine.Frame(kDt);
  ASSERT_EQ(Time::timeScale(), 1);
  ASSERT_TRUE(Tween::IsTweening(*Panel()));  // the next frame ends the slide-in
  Click(dialogs.pauseDialog, GetParam().button);
  engine.Frame(kDt);
  EXPECT_EQ(Scenes::activeName(), GetParam().scene);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(Constansts::isGamePaused);
}

// The rider crashed under the sliding-in panel (found by the random soak: a
// swinging hurdle hit the held rider), then the player left: the next run
// must start uncrashed, or it would never score nor crash again.
TEST_P(PauseLeaveTest, LeavingAfterACrashUnderThePanelLeavesNoCrashBehind) {
  StartRun();
  hudPause->Click();
  engine.Frame(kDt);
  Crash();
  RunFor(1);
  ASSERT_EQ(Time::timeScale(), 0);
  ASSERT_TRUE(Constansts::isCrashed);
  Click(dialogs.pauseDialog, GetParam().button);
  EXPECT_FALSE(Constansts::isCrashed);
  EXPECT_FALSE(Constansts::isGameOver);
  EXPECT_FALSE(Constansts::isNeutral);
  EXPECT_FALSE(Constansts::isGamePaused);
}

// Found by the random soak at 1-s frames: the hurdle hit the held rider in
// the frame of the click, after it (the physics comes after the input). The
// next run must still start uncrashed.
TEST_P(PauseLeaveTest, ACrashInTheFrameOfLeavingStaysBehind) {
  StartRun();
  hudPause->Click();
  RunFor(1);
  Click(dialogs.pauseDialog, GetParam().button);
  Crash();
  engine.Frame(kDt);
  ASSERT_EQ(Scenes::activeName(), GetParam().scene);
  LoadLevel();
  RunFor(kStartUp);
  EXPECT_FALSE(Constansts::isCrashed);
  EXPECT_FALSE(Constansts::isGameOver);
  EXPECT_TRUE(Constansts::isGameStarted);
  EXPECT_TRUE(mover->moving());
}

// Found by the random soak at long frames: the HUD's pause button, still on
// screen during a crash, opened the pause dialog over the coming game over.
TEST_P(PauseOpenTest, NothingPausesACrashedRun) {
  StartRun();
  Crash();
  engine.Frame(kDt);
  Open();
  RunFor(1);
  EXPECT_FALSE(dialogs.pauseDialog->activeSelf());
  EXPECT_FALSE(Constansts::isGamePaused);
  EXPECT_EQ(Time::timeScale(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, PauseLeaveTest,
    ::testing::Values(LeaveCase{"Panel/Restart", "Restart", "LoadingScene", "Level"},
                      LeaveCase{"Panel/MainMenu", "MM From Pause", "MainMenu", ""},
                      LeaveCase{"Panel/Characters", nullptr, "LevelSelection", ""}),
    [](const auto& info) {
      const std::string b = info.param.button;
      return b.substr(b.rfind('/') + 1);
    });

TEST_F(PauseDialogTest, RestartComesBackToAFreshRunThatCanPauseAgain) {
  StartRun();
  hudPause->Click();
  RunFor(1);
  Click(dialogs.pauseDialog, "Panel/Restart");
  Frames(3);  // loading screen, then "Level"
  ASSERT_EQ(Scenes::activeName(), "Level");
  ASSERT_EQ(levelBuilds, 2);
  EXPECT_FALSE(dialogs.pauseDialog->activeSelf());
  RunFor(kStartUp);
  EXPECT_TRUE(mover->moving());
  hudPause->Click();
  RunFor(1);
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_TRUE(Constansts::isGamePaused);
}

}  // namespace
}  // namespace flume::testing::dialog_tests
