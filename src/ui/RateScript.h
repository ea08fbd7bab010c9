#pragma once
// The rate prompt: slides its panel in with a sound each time it opens; rate
// records that the player rated and closes, not now slides the panel out and
// then closes, quit leaves the game.

#include <string>

#include "platform/Api.h"
#include "ui/DialogSupport.h"

namespace flume {

class AdsManager;

class RateScript : public Script {
 public:
  Ref<GameObject> dialog;  // the panel moved by the tweens
  std::string dialogIn;    // clip played once when the dialog opens
  std::string dialogOut;   // clip played once on not now
  Ref<AudioSource> buttonSound;
  Ref<AudioSource> dialogSound;
  Ref<AdsManager> adsManager;

  static constexpr float kShownY = 20;
  static constexpr float kHiddenY = -850;

  std::string TypeName() const override { return "RateScript"; }
  const MessageTable& Messages() const override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  void RateClicked();
  void NotNowClicked();
  void QuitClicked();
  void HideDialog();

  Sequence PlayDialogSound();

 private:
  dialogs::ClosingSlide closing_;
};

}  // namespace flume
