#include "ui/RateScript.h"

#include "ads/AdsManager.h"
#include "core/Messages.h"
#include "core/StoredSettings.h"
#include "ui/DialogSupport.h"

namespace flume {

using dialogs::SoundOn;

const MessageTable& RateScript::Messages() const {
  static const MessageTable t{
      On("RateClicked", &RateScript::RateClicked),
      On("NotNowClicked", &RateScript::NotNowClicked),
      On("QuitClicked", &RateScript::QuitClicked),
      On(messages::kHideDialog, &RateScript::HideDialog),
  };
  return t;
}

void RateScript::Start() {
  if (GameObject* o = Objects::Find("AdsManager")) adsManager = o->GetComponent<AdsManager>();
  buttonSound = dialogs::SourceNamed("ButtonSound");
  dialogSound = gameObject().GetComponent<AudioSource>();
}

// Every opening slides the panel in from wherever it was left; a slide-out
// still pending from HideDialog starts first and is taken over 0.1 s later.
void RateScript::OnEnable() {
  dialogs::SlideY(dialog.get(), kShownY, 0.35f, 0.1f);
  StartSequence(PlayDialogSound());
}

void RateScript::OnDisable() { closing_.Drop(); }

Sequence RateScript::PlayDialogSound() {
  co_await Wait(0.1);
  if (SoundOn()) dialogs::PlayOnce(dialogSound.get(), dialogIn);
}

void RateScript::RateClicked() {
  if (SoundOn()) dialogs::Play(buttonSound.get());
  if (adsManager) adsManager->LogEvent("Rate Click");
  Settings::SetInt(keys::kDidRate, 1);
  gameObject().SetActive(false);
}

void RateScript::NotNowClicked() {
  if (SoundOn()) {
    dialogs::Play(buttonSound.get());
    dialogs::PlayOnce(dialogSound.get(), dialogOut);
  }
  // A slide-in still in its delay would start after this slide-out and win,
  // leaving the prompt open: the click must close it.
  if (dialog) Tween::CancelAll(*dialog);
  closing_.Start(dialogs::SlideY(dialog.get(), kHiddenY, 0.65f, 0, messages::kHideDialog, &gameObject()));
}

void RateScript::QuitClicked() {
  Debug::Log("退出键在此");
  Application::Quit();
}

void RateScript::HideDialog() {
  gameObject().SetActive(false);
  // Requested while the dialog is inactive, so it waits for the next opening.
  dialogs::SlideY(dialog.get(), kHiddenY, 0.65f, 0);
}

}  // namespace flume
