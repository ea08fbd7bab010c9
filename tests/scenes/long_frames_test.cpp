// The gameplay scene at long frame times: a rider left alone rides straight
// down the middle and, whatever the frame time, crashes into the same hurdle
// as at 60 frames a second (no tunnelling through it, no false crash on a
// hurdle it only passes), and never runs out of slide on the way.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/CharacterCollisionScript.h"
#include "core/Constansts.h"
#include "core/RunStateReset.h"
#include "platform/Engine.h"
#include "scenes/GameContent.h"

namespace flume {
namespace {

using testing::ResetRunState;

constexpr float kLongestRide = 240;  // seconds of game time; every seed crashes well before

struct Crash {
  Vec3 hurdle;       // where the hurdle stood
  std::string name;  // patch, slot and lane
  double at;         // game time
};

std::string Where(const GameObject& hurdle) {
  std::string path = hurdle.name();
  for (const GameObject* o = hurdle.parent(); o && o->parent(); o = o->parent())
    path = o->name() + "/" + path;
  return path;
}

// Rides the Level scene with no input until the first crash.
std::optional<Crash> RideUntilTheCrash(uint64_t seed, float dt, std::string* fault) {
  ResetRunState();
  Engine engine{EngineConfig{.seed = seed}};
  RegisterGameContent();
  Settings::SetInt("Help", 1);
  Scenes::Load("Level");
  engine.ApplySceneLoad();
  const int frames = static_cast<int>(kLongestRide / dt);
  int framesAtEnd = 0;
  for (int i = 0; i < frames; ++i) {
    engine.Frame(dt);
    GameObject* rider = Objects::FindWithTag("Player");
    if (!rider) continue;
    auto* collision = rider->GetComponent<CharacterCollisionScript>();
    if (Constansts::isCrashed) {
      GameObject* hurdle = collision->collidedHurdle.get();
      if (!hurdle) {
        *fault = "crashed with no hurdle recorded";
        return std::nullopt;
      }
      return Crash{hurdle->transform().position(), Where(*hurdle), engine.time().time};
    }
    // A step may end past the path's end; the next frame's physics hands
    // over the next path. Two frames there is a stuck run.
    framesAtEnd = rider->GetComponent<PathMover>()->atEnd() ? framesAtEnd + 1 : 0;
    if (framesAtEnd >= 2) {
      *fault = "the rider stopped at the end of its path at " + std::to_string(engine.time().time) + " s";
      return std::nullopt;
    }
  }
  *fault = "no crash in " + std::to_string(kLongestRide) + " s";
  return std::nullopt;
}

TEST(LongFrames, EverySeedCrashesOnTheSameHurdleAtEveryFrameTime) {
  const bool logWas = Debug::LogEnabled();
  Debug::SetLogEnabled(false);
  // Up to the longest frame a window feeds the game.
  const std::vector<float> frameTimes{1.0f / 30, kMaxFrameSeconds, 0.25f, 1.0f / 3};
  std::vector<int> same(frameTimes.size(), 0);
  std::ostringstream report;
  constexpr int kSeeds = 12;
  for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
    std::string fault;
    const std::optional<Crash> reference = RideUntilTheCrash(seed, 1.0f / 60, &fault);
    ASSERT_TRUE(reference) << "seed " << seed << " at 1/60 s: " << fault;
    for (size_t k = 0; k < frameTimes.size(); ++k) {
      const std::optional<Crash> crash = RideUntilTheCrash(seed, frameTimes[k], &fault);
      if (!crash) {
        report << "seed " << seed << ", " << frameTimes[k] << " s: " << fault << "\n";
        continue;
      }
      if (glm::distance(crash->hurdle, reference->hurdle) < 0.01f) {
        ++same[k];
      } else {
        report << "seed " << seed << ", " << frameTimes[k] << " s: crashed into " << crash->name
               << " at " << crash->at << " s instead of " << reference->name << " at "
               << reference->at << " s\n";
      }
    }
  }
  Debug::SetLogEnabled(logWas);
  ResetRunState();
  for (size_t k = 0; k < frameTimes.size(); ++k)
    EXPECT_EQ(same[k], kSeeds) << "frame time " << frameTimes[k] << " s";
  EXPECT_TRUE(report.str().empty()) << report.str();
}

}  // namespace
}  // namespace flume
