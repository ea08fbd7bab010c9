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
#include "core/PowerupHandlerScript.h"
#include "core/RunState.h"
#include "platform/Engine.h"
#include "scenes/GameContent.h"

namespace flume {
namespace {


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
    // A step that runs past the path's end carries on along the next path.
    if (rider->GetComponent<PathMover>()->atEnd()) {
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

struct LongStepCase {
  float dt;
  const char* power;  // kept on all along: it throws the hurdles aside
};
void PrintTo(const LongStepCase& c, std::ostream* os) { *os << c.dt << " s with " << c.power; }

class LongStepTest : public ::testing::TestWithParam<LongStepCase> {};

// Steps longer than the 8 units a path runs past its patch: at 1-s frames
// from the first patch on, at half-second frames once Flash runs at 30. The
// rider must come out of every frame on a path it can go on along, never
// standing at the end of one.
TEST_P(LongStepTest, NoFrameLeavesTheRiderAtItsPathsEnd) {
  const LongStepCase c = GetParam();
  const bool logWas = Debug::LogEnabled();
  Debug::SetLogEnabled(false);
  ResetRunState();
  Engine engine{EngineConfig{.seed = 1}};
  RegisterGameContent();
  Settings::SetInt("Help", 1);
  Scenes::Load("Level");
  engine.ApplySceneLoad();
  int switches = 0;
  const GameObject* lastPath = nullptr;
  for (int i = 0; i < static_cast<int>(300 / c.dt); ++i) {
    if (GameObject* rider = Objects::FindWithTag("Player"))
      if (auto* power = rider->GetComponent<PowerupHandlerScript>(); power && Constansts::isGameStarted)
        if (!power->isFlash && !power->isShield) power->PowerupCollected(c.power);
    engine.Frame(c.dt);
    GameObject* rider = Objects::FindWithTag("Player");
    if (!rider) continue;
    const auto* mover = rider->GetComponent<PathMover>();
    ASSERT_FALSE(mover->atEnd()) << "at " << engine.time().time << " s, after " << switches << " switches";
    ASSERT_FALSE(Constansts::isCrashed) << "at " << engine.time().time << " s";
    if (mover->path() != lastPath) ++switches;
    lastPath = mover->path();
  }
  EXPECT_GT(switches, 20);
  Debug::SetLogEnabled(logWas);
  ResetRunState();
}

INSTANTIATE_TEST_SUITE_P(Steps, LongStepTest,
                         ::testing::Values(LongStepCase{1, "ShieldPowerup"}, LongStepCase{0.5f, "FlashPowerup"},
                                           LongStepCase{1, "FlashPowerup"}),
                         [](const auto& info) {
                           const std::string power = info.param.power;
                           return std::to_string(static_cast<int>(info.param.dt * 1000)) + "ms_" +
                                  power.substr(0, power.find("Powerup"));
                         });

}  // namespace
}  // namespace flume
