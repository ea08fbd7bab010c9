#pragma once
// The pause dialog. Pausing takes two stages: at once the run-state flag
// holds the per-frame gameplay and the rider's path mover stops; when the
// panel has slid in, the time scale goes to 0. Resuming sets the time scale
// back to 1 at once, slides the panel out, and only then releases the flag
// and the rider.

#include <string>

#include "platform/Api.h"

namespace flume {

class AdsManager;
class GameManagerScript;
class ScoreScript;

class PauseScript : public Script {
 public:
  Ref<GameObject> dialog;  // the panel; hidden at local y -950
  Ref<Image> sfxBtn;
  Sprite sfxEnabled;
  Sprite sfxDisabled;
  Ref<Text> highScoreText;
  Ref<Text> scoreText;
  Ref<AudioSource> buttonSound;
  Ref<GameObject> gamePlayUI;
  Ref<ScoreScript> scoreScript;
  Ref<GameManagerScript> gameManager;
  std::string dialogIn;
  std::string dialogOut;
  Ref<AudioSource> dialogSound;
  Ref<AdsManager> adsManager;

  static constexpr float kHiddenY = -950;

  std::string TypeName() const override { return "PauseScript"; }
  const MessageTable& Messages() const override;
  void Start() override;
  void OnEnable() override;

  void PauseClicked();
  void ResumeClicked();
  void RestartClicked();
  void MainMenuClicked();
  void LevelsClicked();
  void SfxClicked();
  void LeaderboardClicked() {}
  void AchievementsClicked() {}
  void PauseEverything();
  void HideDialog();

  Sequence PlayDialogSound();

 private:
  void LeaveRun(const char* event);
};

}  // namespace flume
