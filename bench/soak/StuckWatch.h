#pragma once
// Looks at the game after every frame and says when it is stuck: a state no
// player can get out of, which the game must never reach.

#include <string>

#include "platform/Engine.h"

namespace flume::soak {

struct Limits {
  double timeScaleZero = 60;   // run time (unscaled) at time scale 0
  // The same with the pause dialog open. There the random player has about a dozen
  // buttons, half of which (the options panel's steps, the sound) keep it in the
  // dialog, and it taps one only every few seconds: a minute without a way out
  // taken comes by chance about once in ten thousand pauses, ten minutes never.
  double pausedTimeScaleZero = 600;
  double loadingScreen = 30;   // run time on one loading screen
  double riderStill = 3;       // game time of a riding rider that does not move
  double crashToGameOver = 10; // game time from a crash to the game over
  double sameScene = 1200;     // run time without any scene load
};

class StuckWatch {
 public:
  explicit StuckWatch(Limits limits = {}) : limits_(limits) {}

  // After each frame: empty while all is well, else what is stuck.
  std::string Check(Engine& engine);
  // A fresh start (a relaunch of the game): forget what was seen.
  void Reset() { *this = StuckWatch(limits_); }
  uint64_t sceneLoads() const { return sceneLoads_; }
  uint64_t runs() const { return runs_; }

 private:
  Limits limits_;
  std::string scene_;
  double sceneSince_ = 0;     // run time of the last scene load
  double lastSinceLoad_ = 0;  // to see a reload of the same scene
  double zeroSince_ = -1;     // run time since when the time scale is 0
  double stillSince_ = -1;    // game time since when a riding rider stands
  Vec3 riderAt_{0};
  double crashAt_ = -1;       // game time of the crash under way
  uint64_t sceneLoads_ = 0;
  uint64_t runs_ = 0;
};

}  // namespace flume::soak
