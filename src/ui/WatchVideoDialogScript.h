#pragma once
// The continue-by-video offer after the first crash of a scene: yes asks the
// ads side for a rewarded video and continues the run when it has been
// watched (CallBackMethod); not now slides out and opens the level-failed
// dialog.

#include <string>

#include "platform/Api.h"
#include "ui/DialogSupport.h"

namespace flume {

class AdsManager;

class WatchVideoDialogScript : public Script {
 public:
  Ref<GameObject> dialog;             // the panel
  Ref<GameObject> levelFailedDialog;  // opened when the player declines
  std::string dialogIn;
  std::string dialogOut;
  Ref<AdsManager> adsManager;
  Ref<AudioSource> dialogSound;
  Ref<AudioSource> buttonSound;

  static constexpr float kShownY = 20;
  static constexpr float kHiddenY = -950;

  std::string TypeName() const override { return "WatchVideoDialogScript"; }
  const MessageTable& Messages() const override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  void YesClicked();
  void NotNowClicked();
  void HideDialog();
  // The rewarded video has been watched to the end.
  void CallBackMethod();

  Sequence PlayDialogSound();

 private:
  dialogs::ClosingSlide closing_;
};

}  // namespace flume
