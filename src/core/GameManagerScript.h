#pragma once
// Conductor of the gameplay scene. When created it makes sure the ads facade
// exists; before its first frame it brings the stored character into play,
// shows the first-run help or the countdown and runs the start-up: after the
// start delay the HUD shows, the main camera swings into its riding pose and
// the rider is told to start. It also lays the endless slide one patch at a
// time ahead of the rider (SpawnSlide).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Api.h"

namespace flume {

class AdsManager;
class ScoreScript;

class GameManagerScript : public Script {
 public:
  std::vector<Ref<Transform>> characters;  // the riders, inactive in the scene
  Ref<ScoreScript> scoreScript;
  Ref<GameObject> help;        // first-run help overlay (HelpScript)
  Ref<GameObject> countDown;   // countdown overlay (CountDownScript)
  Ref<GameObject> gameplayUI;  // the in-run HUD
  Ref<GameObject> character;   // the chosen rider, set at start-up
  Ref<AdsManager> adsManager;

  // The slide spawner.
  Ref<Transform> slide;               // container of every patch; placements are local to it
  std::vector<Template> slidePatches;  // patch templates 0 to 3
  Ref<Transform> currentSlidePatch;    // the newest patch
  int32_t prevPatchNum = 1;            // template of the newest spawned patch

  static constexpr float kHelpSeconds = 6;
  static constexpr float kCountDownSeconds = 4;
  static constexpr float kCameraSeconds = 1;
  static inline const Vec3 kCameraRidePosition{0.1200002f, 0.4700006f, -2.45f};
  static inline const Vec3 kCameraRideEuler{18.67f, -2.308f, 0};

  std::string TypeName() const override { return "GameManagerScript"; }
  void Awake() override;
  void Start() override;

  // Asks the chosen rider to switch between its two cameras.
  void ChangeCamera();

  Sequence StartCountDown(float delay);
  Sequence StartGame(float delay);

  // Lays the next patch after the newest one and returns the new patch's
  // waypoint path (null when the patch has none).
  GameObject* SpawnSlide();
  // A template index 0 to 3, never prevPatchNum.
  int32_t GetRandomNumber();
};

}  // namespace flume
