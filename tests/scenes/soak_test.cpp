// Long random play of the gameplay scene, in-process through the app's
// Session as the headless runner drives it: random keys and swipes while the
// rider runs, and a restart from the level-failed dialog whenever a run ends.
// Through all of it the slide never runs out under the rider, at most four
// patches are alive, every crash turns into the game over exactly 2 s of game
// time later, and a fresh run starts with as many objects as the first did.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "run/Session.h"
#include "core/Constansts.h"
#include "core/RunState.h"
#include "core/SwipeControl.h"
#include "platform/Engine.h"

namespace flume {
namespace {

constexpr int kFps = 60;
constexpr float kDt = 1.0f / kFps;
constexpr int kMinutesPerSeed = 30;
constexpr size_t kMostPatches = 4;
constexpr double kGameOverDelay = 2;
constexpr double kSlack = 1e-4;           // rounding of the summed frame times
constexpr double kLoadTimeoutSeconds = 30;  // restart to a running Level, with the loading screen


// The player: now and then a key ("a", "d", "s") or a swipe (finger down near
// the screen centre, one move, finger up, on three frames) in any direction.
class RandomPlayer {
 public:
  explicit RandomPlayer(uint64_t seed) : rng_(seed) {}

  InputFrame Next(bool riding) {
    InputFrame in;
    in.screenSize = screen_;
    if (step_ > 0) {  // a swipe under way finishes whatever happens meanwhile
      Touch t;
      t.position = at_;
      t.phase = step_ == 2 ? TouchPhase::Moved : TouchPhase::Ended;
      if (step_ == 2) t.position += move_;
      in.touches.push_back(t);
      at_ = t.position;
      --step_;
      return in;
    }
    if (!riding || Uniform(0, 39) != 0) return in;  // about 1.5 actions a second
    if (Uniform(0, 1) == 0) {
      static const char* const keys[] = {"a", "d", "s"};
      in.keysDown = {keys[Uniform(0, 2)]};
      return in;
    }
    const float length = static_cast<float>(Uniform(60, 300));
    static const Vec2 directions[] = {Vec2(-1, 0), Vec2(1, 0), Vec2(0, 1), Vec2(0, -1)};
    move_ = directions[Uniform(0, 3)] * length;
    at_ = screen_ * 0.5f + Vec2(static_cast<float>(Uniform(-100, 100)), static_cast<float>(Uniform(-100, 100)));
    Touch t;
    t.position = at_;
    t.phase = TouchPhase::Began;
    in.touches.push_back(t);
    step_ = 2;
    return in;
  }

  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

 private:
  std::mt19937_64 rng_;
  Vec2 screen_{kHeadlessDefaultWidth, kHeadlessDefaultHeight};
  int step_ = 0;
  Vec2 at_{0}, move_{0};
};

size_t SubtreeSize(const GameObject& root) {
  size_t n = 1;
  for (const GameObject* c : root.children()) n += SubtreeSize(*c);
  return n;
}

class LevelSoak : public ::testing::TestWithParam<uint64_t> {
 protected:
  void SetUp() override {
    ResetRunState();
    logWas_ = Debug::LogEnabled();
    Debug::SetLogEnabled(false);  // thousands of swipe lines otherwise
  }
  void TearDown() override {
    Debug::SetLogEnabled(logWas_);
    ResetRunState();
  }

 private:
  bool logWas_ = true;
};

TEST_P(LevelSoak, RandomPlayKeepsTheSlideShortEndlessAndEveryCrashEndsTheRun) {
  AppOptions options;
  options.mode = RunMode::Headless;
  options.scene = "Level";
  options.seedGiven = true;
  options.seed = GetParam();
  const int frames = kMinutesPerSeed * 60 * kFps;
  options.frames = static_cast<uint64_t>(frames) + 1;  // the loop below ends the run
  SessionError error;
  std::unique_ptr<Session> session = Session::Create(options, {}, &error);
  ASSERT_NE(session, nullptr) << error.message;
  Engine& engine = session->engine();
  RandomPlayer player(GetParam() * 7919 + 1);

  int runs = 0, crashes = 0, gameOvers = 0;
  bool wasCrashed = false, wasOver = false, wasLevel = false, counted = false;
  double crashAt = -1, failedAt = -1, restartAt = -1, clickDelay = 0, sinceLoad = 0;
  size_t objectsAtRunStart = 0;
  const double frameTime = kDt;

  for (int frame = 0; frame < frames; ++frame) {
    const bool riding = Constansts::isGameStarted && !Constansts::isCrashed && !Constansts::isGameOver &&
                        engine.activeSceneName() == "Level";
    engine.SetInput(player.Next(riding));
    ASSERT_TRUE(session->Step(kDt)) << session->endReason();
    const double now = engine.time().time;
    const bool inLevel = engine.activeSceneName() == "Level";
    const double lastSinceLoad = sinceLoad;
    sinceLoad = engine.time().timeSinceLevelLoad;

    if (inLevel && (!wasLevel || sinceLoad < lastSinceLoad)) {  // a fresh run
      ++runs;
      restartAt = -1;
      wasCrashed = wasOver = counted = false;
      crashAt = failedAt = -1;
    }
    wasLevel = inLevel;
    if (inLevel && sinceLoad <= 0) continue;  // built at the end of this frame, not started yet
    if (inLevel && !counted && sinceLoad >= 1) {
      // A second into the countdown every run holds what the first one did
      // besides the slide, whose first patch is filled at random: nothing is
      // left behind by the runs before it.
      counted = true;
      GameObject* slide = Objects::Find("Slide");
      ASSERT_NE(slide, nullptr);
      const size_t objects = engine.liveObjectCount() - SubtreeSize(*slide);
      if (runs == 1)
        objectsAtRunStart = objects;
      else
        EXPECT_EQ(objects, objectsAtRunStart) << "run " << runs << " at " << now << " s";
    }
    if (!inLevel) {
      ASSERT_TRUE(restartAt >= 0 && now - restartAt < kLoadTimeoutSeconds)
          << "no running Level since the restart at " << restartAt << " s (scene \""
          << engine.activeSceneName() << "\")";
      continue;
    }

    GameObject* slide = Objects::Find("Slide");
    ASSERT_NE(slide, nullptr);
    ASSERT_LE(slide->childCount(), kMostPatches) << "at " << now << " s";
    GameObject* rider = Objects::FindWithTag("Player");
    ASSERT_NE(rider, nullptr);
    auto* mover = rider->GetComponent<PathMover>();
    ASSERT_NE(mover, nullptr);
    ASSERT_FALSE(mover->atEnd()) << "the slide ended under the rider at " << now << " s";

    if (Constansts::isCrashed && !wasCrashed) {
      ++crashes;
      crashAt = now;
      ASSERT_FALSE(Constansts::isGameOver) << "the game over came with the crash at " << now << " s";
    }
    if (Constansts::isGameOver && !wasOver) {
      ++gameOvers;
      ASSERT_GE(crashAt, 0) << "a game over without a crash at " << now << " s";
      EXPECT_GE(now - crashAt, kGameOverDelay - kSlack) << "crash at " << crashAt << " s";
      EXPECT_LT(now - crashAt, kGameOverDelay + frameTime + kSlack) << "crash at " << crashAt << " s";
    }
    if (Constansts::isCrashed && !Constansts::isGameOver) {
      ASSERT_LT(now - crashAt, kGameOverDelay + frameTime + kSlack)
          << "no game over after the crash at " << crashAt << " s";
    }
    wasCrashed = Constansts::isCrashed;
    wasOver = Constansts::isGameOver;

    // The run is over: the level-failed dialog opens; restart from it a
    // moment later, as a player would (before any rate prompt takes over).
    GameObject* canvas = Objects::Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    GameObject* dialog = canvas->FindChild("LevelFailedDialog");
    ASSERT_NE(dialog, nullptr);
    if (Constansts::isGameOver && restartAt < 0) {
      if (failedAt < 0 && dialog->activeInHierarchy()) {
        failedAt = now;
        clickDelay = 0.4 + 0.1 * player.Uniform(0, 8);
      }
      ASSERT_TRUE(failedAt >= 0 || now - crashAt < kGameOverDelay + 2 * frameTime)
          << "no level-failed dialog after the game over";
      if (failedAt >= 0 && now - failedAt >= clickDelay) {
        GameObject* restart = dialog->FindChild("Dialog/Menu/Restart");
        Button* button = restart ? restart->GetComponent<Button>() : nullptr;
        if (button && restart->activeInHierarchy() && button->interactable) {
          button->Click();
        } else {
          Scenes::Load("Level");
        }
        restartAt = now;
      }
    }
  }
  RecordProperty("runs", runs);
  RecordProperty("crashes", crashes);
  EXPECT_GT(runs, 1) << "random play should crash and restart at least once";
  EXPECT_EQ(gameOvers, crashes - (Constansts::isCrashed && !Constansts::isGameOver ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(Seeds, LevelSoak, ::testing::Values(1u, 2u, 3u),
                         [](const ::testing::TestParamInfo<uint64_t>& info) {
                           return "Seed" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace flume
