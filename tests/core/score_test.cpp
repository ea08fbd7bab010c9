// Score and HUD: growth with speed, the "0" display format, the best-score
// label and badge, the gate and the pause key.

#include "Fixtures.h"
#include "core/ScoreScript.h"

namespace flume::testing::runcore {
namespace {

// Stands in for the pause dialog: counts the two messages the HUD sends and,
// like the real dialog, can hold the run when it is opened.
class PauseDialogDouble : public Script {
 public:
  int pauseClicked = 0;
  int resumeClicked = 0;
  bool holdsRun = false;
  void PauseClicked() {
    ++pauseClicked;
    if (holdsRun) Constansts::isGamePaused = true;
  }
  void ResumeClicked() { ++resumeClicked; }
  const MessageTable& Messages() const override {
    static const MessageTable t{On("PauseClicked", &PauseDialogDouble::PauseClicked),
                                On("ResumeClicked", &PauseDialogDouble::ResumeClicked)};
    return t;
  }
};

class ScoreTest : public CoreTest {
 protected:
  Rider r;
  ScoreScript* score = nullptr;
  Text* scoreText = nullptr;
  Text* highScoreText = nullptr;
  GameObject* badge = nullptr;
  GameObject* pauseDialog = nullptr;
  PauseDialogDouble* pause = nullptr;

  // Builds the HUD with the stored best and a rider at `speed`; runs no frame.
  void Make(int storedBest, float speed, float factor = 1) {
    if (storedBest) engine.settings().SetInt("High Score", storedBest);
    Build([&] {
      r = MakeRider("Rider", speed);
      GameObject* hud = Objects::Create("HUD");
      scoreText = Objects::Create("Score", hud)->AddComponent<Text>();
      highScoreText = Objects::Create("HighScore", hud)->AddComponent<Text>();
      badge = Objects::Create("NewBest", hud);
      badge->SetActive(false);
      pauseDialog = Objects::Create("PauseDialog", hud);
      pause = pauseDialog->AddComponent<PauseDialogDouble>();
      pauseDialog->SetActive(false);
      score = hud->AddComponent<ScoreScript>();
      score->scoreText = scoreText;
      score->highScoreText = highScoreText;
      score->scoreIncFactor = factor;
      score->characterInputManager = r.input;
      score->highScoreImage = badge;
      score->pauseDialog = pauseDialog;
    });
  }
};

TEST_F(ScoreTest, GrowsBySpeedTimesFactorTimesFrameTimeBeforeTheRunStarts) {
  Make(0, 10);
  for (int i = 0; i < 25; ++i) Frame({}, 0.1f);
  EXPECT_FALSE(Constansts::isGameStarted);
  EXPECT_NEAR(score->score, 25, 1e-3);
  EXPECT_EQ(scoreText->text, "25");
}

TEST_F(ScoreTest, LabelRoundsHalfAwayFromZeroWithoutGrouping) {
  Make(0, 0);
  const std::pair<float, const char*> cases[] = {
      {12.5f, "13"}, {12.49f, "12"}, {0.5f, "1"}, {2.5f, "3"}, {0.49f, "0"}, {1234567, "1234567"}};
  for (auto [value, shown] : cases) {
    score->score = value;
    Frame();
    EXPECT_EQ(scoreText->text, shown) << value;
    EXPECT_EQ(highScoreText->text, shown) << value;  // no stored best: the label follows
  }
}

TEST_F(ScoreTest, SpeedCountsBetweenZeroAndAThousand) {
  Make(0, 0);
  const std::pair<float, float> cases[] = {{30, 3}, {15, 1.5f}, {1000, 100}, {5000, 100}, {-20, 0}};
  for (auto [speed, perFrame] : cases) {
    r.mover->speed = speed;
    score->score = 0;
    Frame({}, 0.1f);
    Frame({}, 0.1f);
    EXPECT_NEAR(score->score, 2 * perFrame, 1e-3) << "speed " << speed;
  }
}

TEST_F(ScoreTest, FirstRunLabelFollowsTheScoreButNoBadge) {
  Make(0, 10);
  Frame({}, 0);
  EXPECT_EQ(highScoreText->text, "0");
  for (int i = 0; i < 30; ++i) Frame({}, 0.1f);
  EXPECT_EQ(highScoreText->text, "30");
  EXPECT_EQ(score->highScore, 0);
  EXPECT_FALSE(badge->activeSelf());
}

TEST_F(ScoreTest, BadgeShowsFromTheFrameThatBeatsTheStoredBest) {
  Make(100, 10);  // speed 10, 0.1-s frames: exactly 1 per frame
  Frame({}, 0);
  EXPECT_EQ(score->highScore, 100);
  EXPECT_EQ(highScoreText->text, "100");
  score->score = 99;
  Frame({}, 0.1f);
  EXPECT_EQ(score->score, 100);  // equal is not above
  EXPECT_FALSE(badge->activeSelf());
  EXPECT_EQ(highScoreText->text, "100");
  Frame({}, 0.1f);
  EXPECT_TRUE(badge->activeSelf());
  EXPECT_EQ(highScoreText->text, "101");
  EXPECT_EQ(scoreText->text, "101");
  for (int i = 0; i < 10; ++i) Frame({}, 0.1f);
  EXPECT_EQ(highScoreText->text, "111");
  EXPECT_TRUE(badge->activeSelf());
  EXPECT_EQ(engine.settings().GetInt("High Score"), 100);  // storing is the dialogs' business
}

TEST_F(ScoreTest, EscapeOpensThePauseDialogOnlyWhenAllowed) {
  Make(0, 10);
  Frame();
  pause->holdsRun = false;
  Frame({"escape"});
  EXPECT_TRUE(pauseDialog->activeSelf());
  EXPECT_EQ(pause->pauseClicked, 1);
  Frame({"escape"});  // open and the run not held: resume
  EXPECT_EQ(pause->resumeClicked, 1);
  EXPECT_EQ(pause->pauseClicked, 1);

  // Once the dialog holds the run, the gate stops the key.
  pauseDialog->SetActive(false);
  pause->holdsRun = true;
  Frame({"escape"});
  EXPECT_EQ(pause->pauseClicked, 2);
  EXPECT_TRUE(Constansts::isGamePaused);
  Frame({"escape"});
  EXPECT_EQ(pause->pauseClicked, 2);
  EXPECT_EQ(pause->resumeClicked, 1);
}

TEST_F(ScoreTest, PausedCrashedOrOverStopsScoreAndKey) {
  Make(0, 10);
  Frame();
  struct Case {
    const char* name;
    bool paused, over, crashed;
  };
  for (const Case c : {Case{"paused", true, false, false}, Case{"over", false, true, false},
                       Case{"crashed", false, false, true}}) {
    SCOPED_TRACE(c.name);
    Constansts::isGamePaused = c.paused;
    Constansts::isGameOver = c.over;
    Constansts::isCrashed = c.crashed;
    const float before = score->score;
    const std::string label = scoreText->text;
    Frame({"escape"}, 0.1f);
    EXPECT_EQ(score->score, before);
    EXPECT_EQ(scoreText->text, label);
    EXPECT_FALSE(pauseDialog->activeSelf());
    EXPECT_EQ(pause->pauseClicked, 0);
    ResetRunState();
  }
}

}  // namespace
}  // namespace flume::testing::runcore
