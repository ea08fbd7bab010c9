#pragma once
// The level-failed dialog that closes a run: shows the score, the best score
// and the coins, stores the best score and the coin total, hands over to the
// rate prompt on every third failure until the player rates, and leaves the
// scene by restart, main menu or character selection.

#include <string>

#include "platform/Api.h"

namespace flume {

class AdsManager;
class ScoreScript;

class LevelFailScript : public Script {
 public:
  Ref<GameObject> gamePlayUI;
  Ref<ScoreScript> scoreScript;
  Ref<Text> highScoreText;
  Ref<Text> scoreText;
  Ref<Text> coinsText;
  Ref<Text> totalCoinsText;
  Ref<Text> gameCoinsText;  // the HUD's coin counter
  Ref<GameObject> rateDialog;
  Ref<GameObject> dialog;  // own child "Dialog": the panel
  Ref<Transform> menu;     // the panel's child "Menu": the buttons
  Ref<AudioSource> buttonSound;
  Ref<AdsManager> adsManager;

  static constexpr float kParkedY = -950;
  static constexpr float kMenuButtonX = -235;

  std::string TypeName() const override { return "LevelFailScript"; }
  const MessageTable& Messages() const override;
  // The open sequence, once, before the dialog's first frame.
  void Start() override;

  void RestartClicked();
  void MainMenuClicked();
  void LevelsClicked();
  void NoRateClicked();
  void PostScoreAndShowLeaderboard() {}
  void AchievementsClicked() {}

  Sequence PlayDialogSound();
  Sequence ShowFailed();
  Sequence ShowRateDialog();
  Sequence ShowMenu(float delay);
  Sequence PlaySwooshSound(Ref<GameObject> button, float delay);

 private:
  void ResetConstants();
  void PlayOwnSound();
};

}  // namespace flume
