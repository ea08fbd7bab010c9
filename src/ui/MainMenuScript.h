#pragma once
// The main menu: prepares what outlives the scenes (the menu music and the
// ads facade), applies the stored sound switch, follows up a finished run
// (interstitial request, rate dialog closed) and handles the menu's buttons
// and the back key, which opens the exit dialog.

#include <cstdint>

#include "platform/Api.h"

namespace flume {

class AdsManager;

class MainMenuScript : public Script {
 public:
  static constexpr double kBackKeyGuardSeconds = 3.5;

  Ref<Image> sfxBtn;            // the sound button's image; its sprite shows the state
  Ref<Image> mfxBtn;            // a music button's image; no behaviour
  Sprite sfxEnabled;
  Sprite sfxDisabled;
  Ref<GameObject> rateDialog;
  Ref<GameObject> exitDialog;   // inactive until the back key opens it
  Ref<GameObject> scoresDialog; // the board of best runs, where Scores opens one
  Ref<GameObject> optionsDialog;  // the back key closes it, not the menu
  Ref<AudioSource> buttonSound; // click sound
  int32_t buttonNumClicked = 0;
  bool isButtonAlreadyClicked = false;
  Ref<AdsManager> adsManager;

  std::string TypeName() const override { return "MainMenuScript"; }
  const MessageTable& Messages() const override;
  void Start() override;
  void Update() override;

  // Click handlers; `button` is the pressed button's object (not used).
  void PlayClicked(GameObject* button);
  void GarageClicked(GameObject* button);
  void RateUsClicked(GameObject* button);
  void FBLikedClicked();
  void SfxClicked();
  void MoreAppsClicked();
  void LeaderboardClicked();

  Sequence LoadAds();
  Sequence ShowRateDialog();
  Sequence PerformAction(Ref<GameObject> button, int actionNum);

 private:
  void ClickSound();
  void Log(const char* eventName);
};

}  // namespace flume
