// The autopilot: the lane it picks from the slots it sees, and in the real
// gameplay scene that it gets through a hurdle layout that stops a rider who
// does nothing, on a mirrored patch too, that it acts only through the
// frame's input, and that it taps its way from a crash into the next ride.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/CharacterCollisionScript.h"
#include "core/Constansts.h"
#include "core/PowerupHandlerScript.h"
#include "core/RunState.h"
#include "platform/Engine.h"
#include "run/Autopilot.h"
#include "run/LanePlanner.h"
#include "scenes/GameContent.h"

namespace flume {
namespace {


constexpr float kDt = 1.0f / 60.0f;

// ---- The choice of lane ---------------------------------------------------

SlotAhead Slot(float ahead, std::string blocked, std::string powerups = "...") {
  SlotAhead s;
  s.ahead = ahead;
  for (int l = 0; l < kLaneCount; ++l) {
    s.blocked[l] = blocked[l] == 'X';
    s.powerup[l] = powerups[l] == 'P';
  }
  return s;
}

struct ChoiceCase {
  const char* name;
  int lane;
  float speed;
  std::vector<SlotAhead> slots;
  PowerupChoice powerups;
  int wantLane;
  bool wantReachable;
  bool wantWalled;
};

class LaneChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(LaneChoiceTest, PicksTheLane) {
  const ChoiceCase& c = GetParam();
  LaneSituation s;
  s.lane = c.lane;
  s.speed = c.speed;
  s.slots = c.slots;
  s.powerups = c.powerups;
  const LaneChoice got = ChooseLane(s);
  EXPECT_EQ(got.lane, c.wantLane);
  EXPECT_EQ(got.reachable, c.wantReachable);
  EXPECT_EQ(got.walled, c.wantWalled);
}

const ChoiceCase kChoiceCases[] = {
    {"NothingAheadHolds", 2, 15, {}, PowerupChoice::Seek, 2, true, false},
    {"FreeLaneIsKept", 0, 15, {Slot(10, ".XX")}, PowerupChoice::Seek, 0, true, false},
    {"BlockedLaneIsLeft", 1, 15, {Slot(10, "XX.")}, PowerupChoice::Seek, 2, true, false},
    // Both sides free: the one the slot after leaves open, not a lean and back.
    {"LooksPastTheNextSlot", 1, 15, {Slot(10, ".X."), Slot(24, "XX.")}, PowerupChoice::Seek, 2, true, false},
    // A slot alongside: no lean now, even towards the lane the next slot needs.
    {"HoldsWhileAlongside", 0, 15, {Slot(0.5f, ".XX"), Slot(14, "XX.")}, PowerupChoice::Seek, 0, true, false},
    // Alongside and blocked: a hit whatever it does; it leans out anyway.
    {"NoTimeSaysSo", 1, 15, {Slot(0.2f, ".X.")}, PowerupChoice::Seek, 0, false, false},
    {"WalledSlotSaysSo", 1, 15, {Slot(8, "XXX")}, PowerupChoice::Seek, 1, false, true},
    {"WallBeyondIsPlannedUpTo", 1, 15, {Slot(8, "X.X"), Slot(20, "XXX")}, PowerupChoice::Seek, 1, false, true},
    {"SeeksAPowerupOneLaneOver", 1, 15, {Slot(10, "...", "P..")}, PowerupChoice::Seek, 0, true, false},
    {"AvoidsAPowerupInItsLane", 0, 15, {Slot(10, "..X", "P..")}, PowerupChoice::Avoid, 1, true, false},
    {"PassedSlotsDoNotCount", 1, 15, {Slot(-3, ".X.")}, PowerupChoice::Seek, 1, true, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, LaneChoiceTest, ::testing::ValuesIn(kChoiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- In the gameplay scene --------------------------------------------------

class AutopilotSceneTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRunState(); }
  void TearDown() override { ResetRunState(); }

  static void LoadLevel(Engine& engine) {
    RegisterGameContent();  // on the engine made last, the current one
    engine.settings().SetInt("Help", 1);  // the countdown, not the first-run help
    engine.RequestSceneLoad("Level");
    engine.ApplySceneLoad();
  }

  // Lays hurdles as given ("X" a hurdle, "." none, lanes by index), slot by
  // slot, over the first patch, and takes its power-ups away.
  static void LayHurdles(const std::vector<std::string>& layout, bool mirrored) {
    GameObject* patch = Objects::Find("Slide")->child(0);
    if (mirrored) patch->transform().SetLocalScale(Vec3(-1, 1, 1));
    GameObject* hurdles = patch->FindChild("Hurdles");
    ASSERT_NE(hurdles, nullptr);
    ASSERT_LE(layout.size(), hurdles->childCount());
    for (size_t k = 0; k < hurdles->childCount(); ++k) {
      GameObject* slot = hurdles->child(k);
      for (int l = 0; l < kLaneCount; ++l) {
        GameObject* lane = slot->child(static_cast<size_t>(l));
        for (GameObject* c : lane->children()) {
          if (c->tag() == "Powerup") Objects::Destroy(c);
          c->SetActive(k < layout.size() && layout[k][l] == 'X' && c == lane->child(0));
        }
      }
    }
  }

  // Rides until the rider is past the first patch's last slot (or crashes).
  static bool RidesThrough(Engine& engine, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
      engine.Frame(kDt);
      if (Constansts::isCrashed) return false;
    }
    return true;
  }
};

// The first patch's three slots, laid so that riding straight hits the first
// and getting through means leaning to a side, across to the other, and back.
const std::vector<std::string> kWeave = {".XX", "XX.", ".XX"};

TEST_F(AutopilotSceneTest, WeavesThroughALayoutThatStopsAStillRider) {
  for (bool mirrored : {false, true}) {
    for (bool withAutopilot : {false, true}) {
      SCOPED_TRACE(std::string(mirrored ? "mirrored" : "plain") + (withAutopilot ? ", autopilot" : ", no input"));
      ResetRunState();
      Engine engine{EngineConfig{.seed = 3}};
      Autopilot pilot({.carryOn = false});
      if (withAutopilot) pilot.Attach(engine);
      LoadLevel(engine);
      engine.Frame(kDt);
      LayHurdles(kWeave, mirrored);
      // Countdown, camera swing and set-off (about 5.5 s), then the 3 slots (z 24 to 52).
      const bool through = RidesThrough(engine, 15);
      EXPECT_EQ(through, withAutopilot);
      if (withAutopilot) {
        EXPECT_EQ(pilot.stats().crashes, 0);
        EXPECT_GE(pilot.stats().leanInputs, 3) << "a lean to a side, across, and back";
      }
    }
  }
}

// A slot with every lane blocked is the slide's fault: the autopilot reports
// the slot, and the hit says why; under a Shield the hit is thrown aside and
// still counted, so that survival figures can leave out power-ups' help.
TEST_F(AutopilotSceneTest, ReportsASlotWithNoFreeLane) {
  for (bool shielded : {false, true}) {
    SCOPED_TRACE(shielded ? "shielded" : "bare");
    ResetRunState();
    Engine engine{EngineConfig{.seed = 3}};
    Autopilot pilot({.carryOn = false});
    pilot.Attach(engine);
    LoadLevel(engine);
    engine.Frame(kDt);
    LayHurdles({"...", "XXX"}, false);
    while (!Constansts::isGameStarted) engine.Frame(kDt);
    if (shielded) Objects::FindWithTag("Player")->GetComponent<PowerupHandlerScript>()->PowerupCollected("Shield");
    EXPECT_EQ(RidesThrough(engine, 6), shielded);
    engine.Frame(kDt);  // the autopilot sees the rider stopped at the start of the next frame
    const AutopilotStats& stats = pilot.stats();
    ASSERT_EQ(stats.walled.size(), 1u);
    EXPECT_NE(stats.walled[0].slot.find("Hurdles/Hurdle Slot 1"), std::string::npos) << stats.walled[0].slot;
    ASSERT_EQ(stats.crashLog.size(), 1u);
    EXPECT_EQ(stats.crashLog[0].cause, "no free lane");
    EXPECT_NE(stats.crashLog[0].hurdle.find("Hurdle Slot 1"), std::string::npos);
    EXPECT_EQ(stats.crashLog[0].shrugged, shielded);
    EXPECT_EQ(stats.crashes, shielded ? 0 : 1);
    EXPECT_EQ(stats.shrugged, shielded ? 1 : 0);
  }
}

size_t Fingerprint(const Engine& engine) {
  size_t h = 0;
  auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  std::vector<const GameObject*> stack(engine.roots().begin(), engine.roots().end());
  while (!stack.empty()) {
    const GameObject* o = stack.back();
    stack.pop_back();
    mix(std::hash<std::string>{}(o->name()));
    mix(o->activeSelf());
    const Vec3 p = o->transform().localPosition();
    for (int k = 0; k < 3; ++k) mix(std::hash<float>{}(p[k]));
    for (const GameObject* c : o->children()) stack.push_back(c);
  }
  return h;
}

// Everything the autopilot does reaches the game as input: a second run fed
// the same input frames, with no autopilot, is the same run, crash and
// restart through the dialogs included.
TEST_F(AutopilotSceneTest, ActsOnlyThroughTheInput) {
  struct Frame {
    InputFrame input;
    Vec3 rider{0};
    std::string scene;
    size_t world = 0;  // every object's name, active flag and placement, every second
  };
  constexpr int kFrames = 60 * 40;
  constexpr int kCrashAt = 60 * 12;  // into the ride; the game crashes the rider here
  auto run = [&](Autopilot* pilot, const std::vector<Frame>* replay) {
    ResetRunState();
    std::vector<Frame> frames;
    Engine engine{EngineConfig{.seed = 9}};
    if (pilot) pilot->Attach(engine);
    // Record what reached the game this frame, after every input source.
    auto before = engine.onFrameStart;
    size_t i = 0;
    engine.onFrameStart = [&, before] {
      if (replay) engine.SetInput((*replay)[i].input);
      if (before) before();
      frames.push_back({engine.input(), Vec3(0), engine.activeSceneName()});
    };
    LoadLevel(engine);
    for (i = 0; i < kFrames; ++i) {
      if (i == kCrashAt) {
        GameObject* rider = Objects::FindWithTag("Player");
        GameObject* hurdle = Objects::FindWithTag("Hurdle");
        if (rider && hurdle) {  // as the trigger does it
          rider->GetComponent<PathMover>()->Pause();
          rider->GetComponent<CharacterCollisionScript>()->ShowCrash(*hurdle);
        }
      }
      engine.Frame(kDt);
      if (GameObject* rider = Objects::FindWithTag("Player")) frames.back().rider = rider->transform().position();
      if (i % 60 == 0) frames.back().world = Fingerprint(engine);
    }
    return frames;
  };
  Autopilot pilot;
  const std::vector<Frame> first = run(&pilot, nullptr);
  EXPECT_GE(pilot.stats().rides, 2) << "a restart after the crash";
  EXPECT_EQ(pilot.stats().crashes, 1);
  EXPECT_GE(pilot.stats().taps, 1);
  const std::vector<Frame> second = run(nullptr, &first);
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    ASSERT_EQ(first[i].scene, second[i].scene) << "frame " << i;
    ASSERT_EQ(first[i].rider, second[i].rider) << "frame " << i;
    ASSERT_EQ(first[i].world, second[i].world) << "frame " << i;
  }
}

}  // namespace
}  // namespace flume
