/*
 * Judges frame by frame whether the game is stuck: Check remembers when each suspicious state
 * began and returns a message once its age passes a limit. The timers carry over between calls, so
 * frames must come in order; -1 marks one that is not running. Frozen time, loading screens and
 * missing scene changes are measured in unscaled run time, while the crash and the standing rider
 * use game time.
 */
#include "StuckWatch.h"

#include "core/Constansts.h"

namespace flume::soak {

namespace {
std::string Seconds(double s) { return std::to_string(static_cast<long long>(s)) + " s"; }
}  // namespace

std::string StuckWatch::Check(Engine& engine) {
  const TimeState& t = engine.time();
  const double run = t.unscaledTime;
  const double game = t.time;
  const std::string& scene = engine.activeSceneName();

  // A load, of another scene or of the same one again.
  if (scene != scene_ || t.timeSinceLevelLoad < lastSinceLoad_) {
    scene_ = scene;
    sceneSince_ = run;
    ++sceneLoads_;
    if (scene == "Level") ++runs_;
    // Both timers belong to the scene just left. The time-scale timer is kept, so a freeze that
    // lasts across a load still counts in full.
    stillSince_ = crashAt_ = -1;
  }
  lastSinceLoad_ = t.timeSinceLevelLoad;

  if (t.timeScale == 0) {
    if (zeroSince_ < 0) zeroSince_ = run;
    const double limit = Constansts::isGamePaused ? limits_.pausedTimeScaleZero : limits_.timeScaleZero;
    if (run - zeroSince_ > limit)
      return "time scale 0 for " + Seconds(run - zeroSince_) + " in \"" + scene + "\"" +
             (Constansts::isGamePaused ? " (pause dialog open)" : " (not paused)");
  } else {
    zeroSince_ = -1;
  }
  if (scene.find("Loading") != std::string::npos && run - sceneSince_ > limits_.loadingScreen)
    return "loading screen \"" + scene + "\" for " + Seconds(run - sceneSince_);
  if (run - sceneSince_ > limits_.sameScene)
    return "no scene change for " + Seconds(run - sceneSince_) + " in \"" + scene + "\"";

  if (scene != "Level") return {};
  GameObject* rider = Objects::FindWithTag("Player");
  auto* mover = rider ? rider->GetComponent<PathMover>() : nullptr;
  if (mover && mover->atEnd()) return "the rider's path ended under it";

  if (Constansts::isCrashed && !Constansts::isGameOver) {
    if (crashAt_ < 0) crashAt_ = game;
    if (game - crashAt_ > limits_.crashToGameOver)
      return "crashed " + Seconds(game - crashAt_) + " ago and no game over";
  } else {
    crashAt_ = -1;
  }

  const bool riding = rider && Constansts::isGameStarted && !Constansts::isGamePaused &&
                      !Constansts::isCrashed && !Constansts::isGameOver && t.timeScale > 0;
  if (!riding) {
    stillSince_ = -1;
    return {};
  }
  const Vec3 at = rider->transform().position();
  // The distance is taken from where the timer last restarted, not from the previous frame. A slow
  // creep therefore adds up past 1e-3 and counts as moving.
  if (stillSince_ < 0 || glm::distance(at, riderAt_) > 1e-3f) {
    stillSince_ = game;
    riderAt_ = at;
    return {};
  }
  if (game - stillSince_ > limits_.riderStill)
    return "the rider stands still while riding, for " + Seconds(game - stillSince_);
  return {};
}

}  // namespace flume::soak
