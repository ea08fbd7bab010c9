/*
 * Plays runs to their end and checks what the level-failed dialog shows, stores, plays and logs,
 * and where its buttons lead. A test loads the level, sets score and coins, and crashes. The crash
 * wait ends with the dialog active, but its labels, counters and ad call come from an open
 * sequence that runs in the next frame, so a test steps one more frame before it reads them.
 * Settings and counters that the opening reads have to be set before the crash.
 */
#include <gtest/gtest.h>

#include "DialogFixture.h"

namespace flume::testing::dialog_tests {
namespace {

class LevelFailedTest : public DialogTest {
 protected:
  // The child that slides in and that the rate prompt hides; whether the dialog is open is read
  // from its parent instead. It is looked up afresh on each call and is expected to be found while
  // inactive too.
  GameObject* Panel() const { return dialogs.levelFailedDialog->FindChild("Dialog"); }
  // Loads a run and ends it at once with the given score and coin counter.
  void FailWith(float value, const std::string& coins) {
    // Score and coin text go in while the run is live, because the open sequence takes them from
    // there. Control returns before that sequence has run, so the caller still has to step a
    // frame.
    LoadLevel();
    Frames(2);
    SetScore(value);
    hudCoins->text = coins;
    CrashToGameOver();
  }
  // Names are relative to the sliding panel: "Best" reads the text at "Dialog/Best".
  std::string Label(const char* name) const {
    return TextAt(dialogs.levelFailedDialog, (std::string("Dialog/") + name).c_str());
  }
};

struct FailCase {
  int storedBest;  // -1: never stored
  float score;
  const char* scoreLabel;
  const char* bestLabel;
  // The rounded score when it reaches the stored best, so 99.6 against 0 gives 100.
  int bestWritten;  // -1: nothing written
  int storedCoins;
  const char* runCoins;
  // Stored coins plus the run's coins, such as 30 + 12 = "42". The test also parses it as the
  // value that must be written.
  const char* totalLabel;
};
// Readable parameters in test names (the default prints raw bytes, padding included).
void PrintTo(const FailCase& c, std::ostream* os) {
  *os << "stored best " << c.storedBest << ", score " << c.score << ", stored coins " << c.storedCoins;
}

class LevelFailedStoreTest : public LevelFailedTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(LevelFailedStoreTest, ShowsAndStoresBestScoreAndCoins) {
  const FailCase c = GetParam();
  // A case with -1 leaves the key absent, so the opening has to cope with a best that was never
  // stored.
  if (c.storedBest >= 0) Settings::SetInt("High Score", c.storedBest);
  Settings::SetInt("Coins", c.storedCoins);
  LoadLevel();
  Frames(2);
  SetScore(c.score);
  hudCoins->text = c.runCoins;
  // The trace is cleared after the settings above are made, so that Writes reports just what the
  // opening stores.
  ClearTrace();
  CrashToGameOver();
  ASSERT_TRUE(dialogs.levelFailedDialog->activeSelf());
  engine.Frame(kDt);  // the open sequence

  EXPECT_FALSE(hud->activeSelf());
  EXPECT_EQ(Label("Score"), c.scoreLabel);
  EXPECT_EQ(Label("Best"), c.bestLabel);
  if (c.bestWritten < 0)
    EXPECT_TRUE(Writes("High Score").empty());
  else
    EXPECT_EQ(Writes("High Score"), std::vector<int>{c.bestWritten});
  EXPECT_EQ(Label("Coins"), std::to_string(std::stoi(c.runCoins)));
  EXPECT_EQ(Label("TotalCoins"), c.totalLabel);
  // The total is written once even when the run brought nothing: 30 stored and "0" collected still
  // writes 30.
  EXPECT_EQ(Writes("Coins"), std::vector<int>{std::stoi(c.totalLabel)});
}

// Matched to the cases below by position, so a case added, removed or moved there needs the same
// change here.
constexpr const char* kFailCaseNames[] = {"FirstRunEver", "EqualIsANewBest", "BelowTheBest",
                                          "StoredAsShown", "HalfRoundsUp"};

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelFailedStoreTest,
    ::testing::Values(
        FailCase{-1, 0.0f, "0", "0", 0, 0, "0", "0"},           // first run ever: even 0 is a best
        FailCase{50, 50.0f, "50", "50", 50, 30, "12", "42"},    // equal counts as a new best
        FailCase{50, 40.4f, "40", "50", -1, 30, "0", "30"},     // below: the HUD's best label
        FailCase{0, 99.6f, "100", "100", 100, 5, "7", "12"},    // stored as the label shows it
        FailCase{0, 12.5f, "13", "13", 13, 0, "3", "3"}),       // halves round up
    [](const auto& info) { return std::string(kFailCaseNames[info.index]); });

TEST_F(LevelFailedTest, OpensAfterTheGameOverWaitAndSlidesIn) {
  LoadLevel();
  Frames(2);
  ClearTrace();
  const double waited = CrashToGameOver();
  // The wait ends in the first frame that reaches 2 s, hence less than one frame of overshoot. The
  // 1e-4 allows for rounding in the summed frame times.
  EXPECT_GE(waited, 2 - 1e-4);
  EXPECT_LT(waited, 2 + kDt);
  EXPECT_TRUE(dialogs.levelFailedDialog->activeSelf());
  EXPECT_FALSE(dialogs.watchVideoDialog->activeSelf());  // the inert facade has no video
  engine.Frame(kDt);
  EXPECT_EQ(AdsCalls("ShowInterstitialAd"), 1u);
  EXPECT_EQ(LoggedEvents(), std::vector<std::string>{"Level  Failed"});
  EXPECT_EQ(Constansts::gamePlayAdCount, 2);
  // The opening adds one to this count, which stood at 1 before.
  EXPECT_EQ(Constansts::gameOverCount, 2);
  // Half a second covers both the slide-in and the second, delayed dialog sound.
  RunFor(0.5f);
  EXPECT_EQ(Panel()->transform().localPosition(), Vec3(0));
  // Played at the opening, then again 0.1 s later.
  EXPECT_EQ(SoundsOn("LevelFailedDialog"), (std::vector<std::string>{"play:dialog_in", "play:dialog_in"}));
}

TEST_F(LevelFailedTest, ButtonsSwooshInOneAfterAnother) {
  FailWith(10, "0");
  const char* names[] = {"Restart", "MainMenu", "Characters"};
  // -1 marks a button whose swoosh has not been heard yet, so the loop keeps just the first time
  // for each.
  std::vector<double> swooshAt(3, -1);
  const double opened = Time::time();
  ClearTrace();
  for (int f = 0; f < 40; ++f) {
    engine.Frame(kDt);
    for (int i = 0; i < 3; ++i)
      if (swooshAt[i] < 0 && !SoundsOn(std::string("Menu/") + names[i]).empty())
        swooshAt[i] = Time::time() - opened;
  }
  for (int i = 0; i < 3; ++i) {
    // The open sequence runs in the first frame, ShowMenu waits 0.3 s, then 0.2 s per button.
    const double expected = kDt + 0.3 + 0.2 * i;
    // Restart is due at kDt + 0.3 s, MainMenu at kDt + 0.5 s and Characters at kDt + 0.7 s, each
    // with one frame of tolerance.
    EXPECT_GE(swooshAt[i], expected - 1e-4) << names[i];
    EXPECT_LT(swooshAt[i], expected + kDt + 1e-4) << names[i];
    GameObject* b = Panel()->FindChild(std::string("Menu/") + names[i]);
    EXPECT_FLOAT_EQ(b->transform().localPosition().x, LevelFailScript::kMenuButtonX) << names[i];
    // The trace still holds the whole loop, so this also shows that no button swooshed twice.
    EXPECT_EQ(SoundsOn(std::string("Menu/") + names[i]), std::vector<std::string>{"play:swoosh"});
  }
}

struct CadenceCase {
  // The count before the open sequence raises it. The prompt is decided on this value: 3 and 6
  // open it, while 1, 4 and 5 do not.
  int countAtOpening;
  int didRate;
  bool opens;
};
void PrintTo(const CadenceCase& c, std::ostream* os) {
  *os << "failure " << c.countAtOpening << (c.didRate ? ", rated" : ", not rated");
}

class RateCadenceTest : public LevelFailedTest, public ::testing::WithParamInterface<CadenceCase> {};

TEST_P(RateCadenceTest, RatePromptOnEveryThirdFailureUntilRated) {
  const CadenceCase c = GetParam();
  Constansts::gameOverCount = c.countAtOpening;
  Settings::SetInt("DidRate", c.didRate);
  FailWith(10, "0");
  // The crash itself does not count; the rise by one belongs to the open sequence a frame later.
  EXPECT_EQ(Constansts::gameOverCount, c.countAtOpening);
  engine.Frame(kDt);  // the open sequence
  EXPECT_EQ(Constansts::gameOverCount, c.countAtOpening + 1);
  // Together with the 0.2 s step below this brackets the prompt: still closed 1.4 s after the open
  // sequence, open by 1.6 s.
  RunFor(1.4f);
  EXPECT_FALSE(dialogs.rateDialog->activeSelf());
  EXPECT_TRUE(Panel()->activeSelf());
  RunFor(0.2f);
  EXPECT_EQ(dialogs.rateDialog->activeSelf(), c.opens);
  // The prompt takes the panel's place, so exactly one of the two is active. The hidden panel is
  // parked at y -950, from where it slides in again later.
  EXPECT_EQ(Panel()->activeSelf(), !c.opens);
  if (c.opens) {
    EXPECT_EQ(Panel()->transform().localPosition(), Vec3(0, -950, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, RateCadenceTest,
                         ::testing::Values(CadenceCase{3, 0, true}, CadenceCase{4, 0, false},
                                           CadenceCase{5, 0, false}, CadenceCase{6, 0, true},
                                           CadenceCase{1, 0, false}, CadenceCase{3, 1, false},
                                           CadenceCase{6, 1, false}),
                         [](const auto& info) {
                           // gtest needs unique names without spaces, and count plus rating tells
                           // the cases apart: {3, 1} becomes "Failure3_Rated".
                           return "Failure" + std::to_string(info.param.countAtOpening) +
                                  (info.param.didRate ? "_Rated" : "_NotRated");
                         });

// Whichever way the prompt closes, the level-failed panel comes back.
class RateHandBackTest : public LevelFailedTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RateHandBackTest, PanelReturnsAfterThePrompt) {
  Constansts::gameOverCount = 3;
  FailWith(10, "0");
  RunFor(1.6f);
  ASSERT_TRUE(dialogs.rateDialog->activeSelf());
  Click(dialogs.rateDialog, GetParam());
  EXPECT_TRUE(Panel()->activeSelf());
  RunFor(0.7f);  // waits for the prompt's 0.65-s slide-out
  // The panel is active from the click on but still parked 0.7 s later. It reaches its place
  // within the next half second.
  EXPECT_FLOAT_EQ(Panel()->transform().localPosition().y, -950);
  RunFor(0.5f);
  EXPECT_EQ(Panel()->transform().localPosition(), Vec3(0));
  EXPECT_FALSE(dialogs.rateDialog->activeSelf());
  // Its buttons work again.
  Click(dialogs.levelFailedDialog, "Dialog/Menu/MainMenu");
  // The click only asks for the scene; it becomes active in the next frame.
  engine.Frame(kDt);
  EXPECT_EQ(Scenes::activeName(), "MainMenu");
}

INSTANTIATE_TEST_SUITE_P(Buttons, RateHandBackTest, ::testing::Values("Panel/NotNow", "Panel/Rate"),
                         [](const auto& info) {
                           return std::string(info.param) == "Panel/Rate" ? "Rate" : "NotNow";
                         });

// Rating goes to the phone's store: without a phone side no prompt comes, and
// the third failure keeps its own dialog and buttons.
TEST_F(LevelFailedTest, NoRatePromptWithoutAPhoneSide) {
  Android::ScopedBackend none(nullptr);
  // With a backend present this count opens the prompt, so the null backend is what keeps it away
  // here.
  Constansts::gameOverCount = 3;
  FailWith(10, "0");
  // Well past the 1.6 s by which a prompt would have opened.
  RunFor(2);
  EXPECT_FALSE(dialogs.rateDialog->activeSelf());
  EXPECT_TRUE(Panel()->activeSelf());
  EXPECT_EQ(Panel()->transform().localPosition(), Vec3(0));
  EXPECT_TRUE(Writes("DidRate").empty());
  Click(dialogs.levelFailedDialog, "Dialog/Menu/MainMenu");
  engine.Frame(kDt);
  EXPECT_EQ(Scenes::activeName(), "MainMenu");
}

struct NavCase {
  const char* button;
  const char* scene;
  // Just Restart passes through the loading screen and names its target here; the other two load
  // directly and leave it empty.
  const char* sceneToLoad;
};
void PrintTo(const NavCase& c, std::ostream* os) { *os << c.button; }

class LevelFailedNavTest : public LevelFailedTest, public ::testing::WithParamInterface<NavCase> {};

TEST_P(LevelFailedNavTest, LeavesWithTheRunStateReset) {
  const NavCase c = GetParam();
  // Set beforehand to show that leaving keeps this flag while it resets the three run flags.
  Constansts::isFromGamePlay = true;
  FailWith(10, "0");
  RunFor(1.5f);
  ASSERT_TRUE(Constansts::isCrashed && Constansts::isNeutral && Constansts::isGameOver);
  ClearTrace();
  Click(dialogs.levelFailedDialog, c.button);
  // Checked before the next frame, so the reset has to happen in the click itself and not in the
  // scene load.
  EXPECT_FALSE(Constansts::isGameOver);
  EXPECT_FALSE(Constansts::isCrashed);
  EXPECT_FALSE(Constansts::isNeutral);
  EXPECT_TRUE(Constansts::isFromGamePlay);
  EXPECT_EQ(Constansts::SceneToLoad, c.sceneToLoad);
  EXPECT_EQ(SoundsOn("ButtonSound"), std::vector<std::string>{"play:click"});
  engine.Frame(kDt);
  EXPECT_EQ(Scenes::activeName(), c.scene);
}

INSTANTIATE_TEST_SUITE_P(Buttons, LevelFailedNavTest,
                         ::testing::Values(NavCase{"Dialog/Menu/Restart", "LoadingScene", "Level"},
                                           NavCase{"Dialog/Menu/MainMenu", "MainMenu", ""},
                                           NavCase{"Dialog/Menu/Characters", "LevelSelection", ""}),
                         [](const auto& info) {
                           // Test names may not contain slashes, so "Dialog/Menu/Restart" is cut
                           // to "Restart".
                           const std::string b = info.param.button;
                           return b.substr(b.rfind('/') + 1);
                         });

TEST_F(LevelFailedTest, SoundOffSilencesClicksAndTheDelayedDialogSoundOnly) {
  // 1 means sound off and 0 means sound on.
  Settings::SetInt("Sfx", 1);
  Audio::SetPaused(true);
  ClearTrace();
  FailWith(10, "4");
  RunFor(2);
  // The opening play and the swooshes ignore the switch; the global pause keeps them silent.
  EXPECT_EQ(SoundsOn("LevelFailedDialog"), std::vector<std::string>{"play:dialog_in"});
  EXPECT_EQ(SoundsOn("Menu/Restart"), std::vector<std::string>{"play:swoosh"});
  EXPECT_EQ(AdsCalls("ShowInterstitialAd"), 1u);
  EXPECT_EQ(LoggedEvents(), std::vector<std::string>{"Level  Failed"});
  EXPECT_EQ(Settings::GetInt("Coins"), 4);
  Click(dialogs.levelFailedDialog, "Dialog/Menu/Restart");
  EXPECT_TRUE(SoundsOn("ButtonSound").empty());
}

TEST_F(LevelFailedTest, UnreadableCoinCounterCountsAsNoCoins) {
  Settings::SetInt("Coins", 30);
  FailWith(10, "lots");
  engine.Frame(kDt);
  EXPECT_EQ(Label("Coins"), "0");
  // Text that is no number adds 0, so the stored 30 must come through unchanged.
  EXPECT_EQ(Settings::GetInt("Coins"), 30);
}

}  // namespace
}  // namespace flume::testing::dialog_tests
