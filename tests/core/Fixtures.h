#pragma once
// Small scene pieces for the run-core and rider-control tests: a rider with
// its body, tube, camera rig, animators and a path mover on a straight path,
// touch and key input for one frame, and a fixture that clears the
// process-wide run state around every test. Kept in their own namespace so
// they never clash with the hazard tests' helpers in the same program.

#include <string>
#include <vector>

#include "core/CharacterInputScript.h"
#include "core/Constansts.h"
#include "core/RunState.h"
#include "core/SwipeControl.h"
#include "platform/EngineFixture.h"
#include "platform/WaypointPath.h"

namespace flume::testing::runcore {

class CoreTest : public EngineTest {
 protected:
  CoreTest() { ResetRunState(); }
  ~CoreTest() override { ResetRunState(); }

  // One frame with the given keys down and, optionally, the first finger.
  void Frame(std::vector<std::string> keys = {}, float dt = kDt) {
    engine.SetInput(InputFrame{.keysDown = std::move(keys)});
    engine.Frame(dt);
  }
  void TouchFrame(TouchPhase phase, Vec2 position, float dt = kDt) {
    engine.SetInput(InputFrame{.touches = {Touch{.fingerId = 0, .position = position, .phase = phase}}});
    engine.Frame(dt);
  }
  std::vector<std::string> LogLines() const {
    std::vector<std::string> out;
    for (auto& f : trace.Of("log")) out.push_back(f["text"].get<std::string>());
    return out;
  }
  size_t Errors() const { return trace.Of("error").size(); }
};

// A straight path along +z from the origin, `length` long.
inline GameObject* StraightPath(const std::string& name, GameObject* parent = nullptr, float length = 400) {
  GameObject* path = Objects::Create(name, parent);
  path->AddComponent<WaypointPath>();
  for (int i = 0; i <= 4; ++i)
    Objects::Create("Waypoint " + std::to_string(i), path)
        ->transform()
        .SetLocalPosition(Vec3(0, 0, length * i / 4));
  return path;
}

struct Rider {
  GameObject* root = nullptr;
  CharacterInputScript* input = nullptr;
  PathMover* mover = nullptr;
  Animator* animator = nullptr;
  Animator* cameraAnimator = nullptr;
  GameObject* body = nullptr;
  GameObject* tube = nullptr;
  GameObject* holder = nullptr;
  GameObject* mainCamera = nullptr;
  GameObject* camera2 = nullptr;
  GameObject* path = nullptr;

  float BodyRoll() const { return body->transform().localEulerAngles().z; }
  float TubeRoll() const { return tube->transform().localEulerAngles().z; }
};

// A complete rider as the scene data lays it out: body (with its "Capsule"),
// tube, camera holder with the main camera and the alternative one, the two
// animators with their parameters and a path mover set on a straight path.
// Call it inside a build (EngineTest::Build) or at run time.
inline Rider MakeRider(const std::string& name, float speed = 8, bool active = true) {
  Rider r;
  r.path = StraightPath(name + " Path");
  r.root = Objects::Create(name);
  r.root->SetActive(active);
  r.mover = r.root->AddComponent<PathMover>();
  r.mover->speed = speed;
  r.mover->SetPath(r.path);
  r.animator = r.root->AddComponent<Animator>();
  for (const char* p : {"Start", "Left", "Right", "Death"}) r.animator->AddParameter(p);
  r.body = Objects::Create("Body", r.root);
  Objects::Create("Capsule", r.body);
  r.tube = Objects::Create("Tube", r.root);
  r.holder = Objects::Create("CameraHolder", r.root);
  r.cameraAnimator = r.holder->AddComponent<Animator>();
  for (const char* p : {"Left", "Right"}) r.cameraAnimator->AddParameter(p);
  r.mainCamera = Objects::Create("Main Camera", r.holder);
  r.mainCamera->SetTag("MainCamera");
  r.mainCamera->AddComponent<Camera>();
  r.camera2 = Objects::Create("Camera2", r.holder);
  r.camera2->AddComponent<Camera>();
  r.camera2->SetActive(false);

  r.input = r.root->AddComponent<CharacterInputScript>();
  r.input->characterBody = r.body;
  r.input->mainCamera = r.mainCamera;
  r.input->camera2 = r.camera2;
  r.input->tube = &r.tube->transform();
  r.input->_animator = r.animator;
  r.input->_cameraAnimator = r.cameraAnimator;
  return r;
}

}  // namespace flume::testing::runcore
