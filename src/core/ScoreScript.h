#pragma once
// The run's score and the HUD that shows it. The score grows every frame by
// the rider's speed times scoreIncFactor times the frame time; the best-score
// label follows it once it beats the stored best, and a badge shows the first
// time a run beats an existing best. Escape (the back button) opens the
// pause dialog.

#include <cstdint>
#include <string>

#include "platform/Api.h"

namespace flume {

class CharacterInputScript;

class ScoreScript : public Script {
 public:
  Ref<Text> highScoreText;
  Ref<Text> scoreText;
  float scoreIncFactor = 1;  // score per unit of speed per second; scene data
  Ref<CharacterInputScript> characterInputManager;  // set by the run manager
  Ref<GameObject> highScoreImage;  // the new-best badge
  Ref<GameObject> pauseDialog;     // carries the pause dialog's script
  float score = 0;
  int32_t highScore = 0;  // the best stored when the run began

  static constexpr float kMaxCountedSpeed = 1000;

  std::string TypeName() const override { return "ScoreScript"; }
  void Start() override;
  void Update() override;

  // The score as the player sees it, a whole number rounded half away from
  // zero (0 to the largest 32-bit value). The best score is stored as this
  // same number, so that the best shown after a run is the best the next run
  // starts from.
  static int32_t Shown(float value);
  // The score as the HUD writes it: the shown number, no grouping.
  static std::string Format(float value) { return std::to_string(Shown(value)); }
};

}  // namespace flume
