#include "ui/WatchVideoDialogScript.h"

#include "ads/AdsManager.h"
#include "core/Messages.h"
#include "ui/DialogSupport.h"

namespace flume {

using dialogs::SoundOn;

const MessageTable& WatchVideoDialogScript::Messages() const {
  static const MessageTable t{
      On("YesClicked", &WatchVideoDialogScript::YesClicked),
      On("NotNowClicked", &WatchVideoDialogScript::NotNowClicked),
      On(messages::kHideDialog, &WatchVideoDialogScript::HideDialog),
      On("CallBackMethod", &WatchVideoDialogScript::CallBackMethod),
  };
  return t;
}

void WatchVideoDialogScript::Start() {
  if (GameObject* o = Objects::Find("AdsManager")) adsManager = o->GetComponent<AdsManager>();
  dialogSound = gameObject().GetComponent<AudioSource>();
  buttonSound = dialogs::SourceNamed("ButtonSound");
}

void WatchVideoDialogScript::OnEnable() {
  dialogs::SlideY(dialog.get(), kShownY, 0.35f, 0.1f);
  StartSequence(PlayDialogSound());
}

void WatchVideoDialogScript::OnDisable() { closing_.Drop(); }

Sequence WatchVideoDialogScript::PlayDialogSound() {
  co_await Wait(0.1);
  if (SoundOn()) dialogs::PlayOnce(dialogSound.get(), dialogIn);
}

void WatchVideoDialogScript::YesClicked() {
  if (SoundOn()) dialogs::Play(buttonSound.get());
  // Stays open until the video has been watched.
  if (adsManager) adsManager->ShowVideoNetworkAd(&gameObject(), true);
}

void WatchVideoDialogScript::CallBackMethod() {
  Objects::SendMessage(Objects::FindWithTag("Player"), messages::kContinueFromCrash);
  gameObject().SetActive(false);
  // Parked at once, so that the next opening slides in from the hidden place.
  if (dialog) dialog->transform().SetLocalPosition(Vec3(0, kHiddenY, 0));
}

void WatchVideoDialogScript::NotNowClicked() {
  if (SoundOn()) {
    dialogs::Play(buttonSound.get());
    dialogs::PlayOnce(dialogSound.get(), dialogOut);
  }
  // A slide-in still in its delay would start after this slide-out and win,
  // leaving the prompt open: the click must close it.
  if (dialog) Tween::CancelAll(*dialog);
  closing_.Start(dialogs::SlideY(dialog.get(), kHiddenY, 0.45f, 0, messages::kHideDialog, &gameObject()));
}

void WatchVideoDialogScript::HideDialog() {
  if (levelFailedDialog) levelFailedDialog->SetActive(true);
  gameObject().SetActive(false);
}

}  // namespace flume
