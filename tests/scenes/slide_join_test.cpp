// The endless slide as a rider meets it: patches laid by the real spawner,
// markers met through the physics world, the path switched as the rider's
// trigger handling does. Over long random runs at every speed the slide must
// join seamlessly (also after the mirrored template), stay short (few live
// patches) and never let the rider stop or turn back.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/GameManagerScript.h"
#include "core/SlideScript.h"
#include "platform/Engine.h"
#include "platform/WaypointPath.h"
#include "scenes/SlidePatches.h"

namespace flume {
namespace {

// The marker part of the rider's trigger handling.
class MarkerProbe : public Script {
 public:
  Ref<GameManagerScript> gameManager;
  Ref<GameObject> nextPath;
  int spawns = 0, switches = 0, destroys = 0, mirrored = 0;
  int emptySwitches = 0;
  std::vector<std::string> joinErrors;

  void OnTriggerEnter(GameObject& other) override {
    const std::string& name = other.name();
    if (name == "SlideSpawnCheck") {
      Objects::Destroy(&other);
      if (!nextPath) Spawn();
    } else if (name == "SlideDestroyCheck") {
      Objects::Destroy(other.parent());
      ++destroys;
    } else if (name == "PathSwitchCheck") {
      Objects::Destroy(&other);
      if (!nextPath) ++emptySwitches;
      auto* mover = gameObject().GetComponent<PathMover>();
      if (mover->path() != nextPath.get()) {  // a long step may have taken it already
        mover->moveToPath = true;
        mover->SetPath(nextPath.get());
      }
      nextPath.reset();
      ++switches;
    }
  }

 private:
  // Spawns through the run manager and checks that the new patch's path
  // starts where the newest patch's path reaches its end, heading the same way.
  void Spawn() {
    Transform* before = gameManager->currentSlidePatch.get();
    GameObject* oldPath = FindWaypointPath(before->gameObject());
    const float oldLength = before->gameObject().GetComponent<SlideScript>()->nextPatchPos.z;
    nextPath = gameManager->SpawnSlide();
    gameObject().GetComponent<PathMover>()->SetNextPath(nextPath.get());
    ++spawns;
    if (gameManager->prevPatchNum == 3) ++mirrored;
    GameObject* newPath = nextPath.get();
    if (!newPath || newPath->childCount() < 2) {
      joinErrors.push_back("spawned patch has no path");
      return;
    }
    const size_t end = static_cast<size_t>(std::lround(oldLength / slide::kWaypointSpacing));
    const Vec3 a = oldPath->child(end)->transform().position();
    const Vec3 aNext = oldPath->child(end + 1)->transform().position();
    const Vec3 b = newPath->child(0)->transform().position();
    const Vec3 bNext = newPath->child(1)->transform().position();
    if (glm::length(a - b) > 1e-3f)
      joinErrors.push_back("gap of " + std::to_string(glm::length(a - b)) + " where template " +
                           std::to_string(gameManager->prevPatchNum));
    if (glm::dot(glm::normalize(aNext - a), glm::normalize(bNext - b)) < 0.9999f)
      joinErrors.push_back("kink where template " + std::to_string(gameManager->prevPatchNum));
  }
};

struct RunCase {
  float speed;
  float dt;
  bool magnet;  // the rider's large magnet field meets every marker early
  int patches;  // spawns to ride through
  uint64_t seed;
};
// Readable parameters in test names (the default prints raw bytes, padding included).
void PrintTo(const RunCase& c, std::ostream* os) {
  *os << "speed " << c.speed << ", dt " << c.dt << (c.magnet ? ", magnet" : "") << ", " << c.patches
      << " patches, seed " << c.seed;
}

class SlideJoinTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(SlideJoinTest, RiderRidesAnEndlessSlide) {
  const RunCase rc = GetParam();
  Engine engine{EngineConfig{.seed = rc.seed}};
  GameObject* slideRoot = nullptr;
  GameObject* rider = nullptr;
  PathMover* mover = nullptr;
  MarkerProbe* probe = nullptr;
  engine.BeginBuild();
  {
    slideRoot = Objects::Create("Slide");
    GameObject* first = slide::BuildPatch(slide::FirstPatchDesign(), slideRoot);
    // The run manager's object stays inactive: only its spawner is used here.
    GameObject* gm = Objects::Create("GameManager");
    gm->SetActive(false);
    auto* manager = gm->AddComponent<GameManagerScript>();
    manager->slide = &slideRoot->transform();
    manager->slidePatches = slide::PatchTemplates();
    manager->currentSlidePatch = &first->transform();

    rider = Objects::Create("Rider");
    mover = rider->AddComponent<PathMover>();
    mover->speed = rc.speed;
    mover->moveToPath = true;
    rider->AddComponent<KinematicBody>();
    GameObject* capsule = Objects::Create("Capsule", rider);
    capsule->transform().SetLocalPosition(Vec3(0, slide::kRiderHeight, 0));
    auto* c = capsule->AddComponent<Collider>();
    c->shape = VolumeShape::Capsule;
    c->radius = 0.3f;
    c->height = 1.0f;
    c->isTrigger = true;
    if (rc.magnet) {
      GameObject* field = Objects::Create("Magnet", rider);
      field->transform().SetLocalPosition(Vec3(0, slide::kRiderHeight, 0));
      auto* m = field->AddComponent<Collider>();
      m->shape = VolumeShape::Sphere;
      m->radius = 3;
      m->isTrigger = true;
    }
    probe = rider->AddComponent<MarkerProbe>();
    probe->gameManager = manager;
    mover->SetPath(FindWaypointPath(*first));
  }
  engine.EndBuild();
  mover->StartMoving();

  Vec3 prev = rider->transform().position();
  Vec3 prevStep(0);
  size_t maxLive = 0;
  float maxTurn = 0;
  const long frameCap = static_cast<long>(rc.patches * 100.0f / (rc.speed * rc.dt)) + 100;
  long frames = 0;
  for (; frames < frameCap && probe->switches < rc.patches; ++frames) {
    engine.Frame(rc.dt);
    // A frame step that carries the rider past its path's end, before the
    // next frame's physics meets the switch marker it crossed, rides on along
    // the path spawned next.
    ASSERT_FALSE(mover->atEnd()) << "the rider ran off the end of its path after " << probe->switches
                                 << " switches";
    ASSERT_TRUE(mover->moving());
    maxLive = std::max(maxLive, slideRoot->childCount());
    const Vec3 pos = rider->transform().position();
    const Vec3 step = pos - prev;
    ASSERT_GT(step.z, 0) << "the rider moved backwards at frame " << frames;
    if (glm::length(prevStep) > 1e-6f && glm::length(step) > 1e-6f) {
      const float turn = glm::degrees(std::acos(std::clamp(
          glm::dot(glm::normalize(step), glm::normalize(prevStep)), -1.0f, 1.0f)));
      maxTurn = std::max(maxTurn, turn);
    }
    prev = pos;
    prevStep = step;
  }
  EXPECT_EQ(probe->switches, rc.patches) << "the run stalled";
  EXPECT_EQ(probe->emptySwitches, 0) << "a switch marker came with no path pending";
  EXPECT_TRUE(probe->joinErrors.empty()) << probe->joinErrors.front();
  EXPECT_LE(maxLive, 4u);
  EXPECT_GE(probe->destroys, rc.patches - 1);
  // No kink at any join or bend: the heading turns smoothly from frame to
  // frame (steps of many units cut across bends, so only shorter ones tell).
  if (rc.speed * rc.dt <= 3) {
    EXPECT_LT(maxTurn, 12.0f);
  }
  if (rc.patches >= 20) {
    EXPECT_GT(probe->mirrored, 0) << "the run never met the mirrored template";
  }
}

INSTANTIATE_TEST_SUITE_P(Speeds, SlideJoinTest,
                         ::testing::Values(RunCase{8, 1.0f / 60, false, 10, 1},
                                           RunCase{15, 1.0f / 60, false, 30, 2},
                                           RunCase{15, 1.0f / 60, true, 24, 3},
                                           RunCase{15, 0.1f, false, 40, 4},
                                           RunCase{30, 1.0f / 60, true, 40, 5},
                                           RunCase{30, 0.1f, true, 60, 6},
                                           RunCase{30, 0.1f, false, 60, 7},
                                           // Steps longer than the path runs past its marker.
                                           RunCase{10, 1.0f, false, 20, 8},
                                           RunCase{15, 1.0f, true, 30, 9},
                                           RunCase{30, 0.5f, true, 40, 10},
                                           RunCase{30, 0.5f, false, 40, 11}),
                         [](const auto& info) {
                           const RunCase& c = info.param;
                           return "Speed" + std::to_string(static_cast<int>(c.speed)) +
                                  (c.dt > 0.75f  ? "_SecondFrames"
                                   : c.dt > 0.2f ? "_HalfSecondFrames"
                                   : c.dt > 0.05f ? "_LongFrames"
                                                  : "_60fps") +
                                  (c.magnet ? "_Magnet" : "") + "_Seed" + std::to_string(c.seed);
                         });

}  // namespace
}  // namespace flume
