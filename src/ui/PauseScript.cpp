#include "ui/PauseScript.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "ads/AdsManager.h"
#include "core/Constansts.h"
#include "core/GameManagerScript.h"
#include "core/Messages.h"
#include "core/ScoreScript.h"
#include "core/StoredSettings.h"
#include "ui/DialogSupport.h"

namespace flume {

using dialogs::SoundOn;

const MessageTable& PauseScript::Messages() const {
  static const MessageTable t{
      On(messages::kPauseClicked, &PauseScript::PauseClicked),
      On(messages::kResumeClicked, &PauseScript::ResumeClicked),
      On("RestartClicked", &PauseScript::RestartClicked),
      On("MainMenuClicked", &PauseScript::MainMenuClicked),
      On("LevelsClicked", &PauseScript::LevelsClicked),
      On("SfxClicked", &PauseScript::SfxClicked),
      On("LeaderboardClicked", &PauseScript::LeaderboardClicked),
      On("AchievementsClicked", &PauseScript::AchievementsClicked),
      On(messages::kPauseEverything, &PauseScript::PauseEverything),
      On(messages::kHideDialog, &PauseScript::HideDialog),
  };
  return t;
}

void PauseScript::Start() {
  if (GameObject* o = Objects::Find("AdsManager")) adsManager = o->GetComponent<AdsManager>();
  dialogSound = gameObject().GetComponent<AudioSource>();
}

// The opening steps, every time the dialog becomes active.
void PauseScript::OnEnable() {
  if (!adsManager)
    if (GameObject* o = Objects::Find("AdsManager")) adsManager = o->GetComponent<AdsManager>();
  if (Settings::GetInt(keys::kMfx, 0) == 1)
    if (auto* own = gameObject().GetComponent<AudioSource>()) own->SetVolume(0);
  if (Settings::GetInt(keys::kSfx, 0) == 1 && sfxBtn) sfxBtn->sprite = sfxDisabled;

  if (scoreScript) {
    if (scoreText && scoreScript->scoreText) scoreText->text = scoreScript->scoreText->text;
    if (scoreScript->score > static_cast<float>(StoredBest())) {
      if (highScoreText && scoreText) highScoreText->text = scoreText->text;
      StoreBest(scoreScript->score);
    } else if (highScoreText && scoreScript->highScoreText) {
      highScoreText->text = scoreScript->highScoreText->text;
    }
  }

  if (AudioSource* music = dialogs::SourceNamed("GamePlaySound")) music->Pause();
  dialogs::SlideTo(dialog.get(), Vec3(0), 0.35f, 0.1f, messages::kPauseEverything, &gameObject());
  StartSequence(PlayDialogSound());
  if (adsManager) adsManager->ShowHZInterstitial();
}

Sequence PauseScript::PlayDialogSound() {
  co_await Wait(0.1);
  if (SoundOn()) dialogs::PlayOnce(dialogSound.get(), dialogIn);
}

void PauseScript::PauseClicked() {
  // A crashed rider is on its way to the level-failed dialog: pausing now (the
  // HUD button can still be reached) would stack the pause dialog on it and
  // leave its exits at time scale 0. The pause key is ignored then too.
  if (Constansts::isCrashed || Constansts::isGameOver) {
    gameObject().SetActive(false);
    return;
  }
  if (SoundOn()) dialogs::Play(buttonSound.get());
  Constansts::isGamePaused = true;
  if (gameManager) Objects::SendMessage(gameManager->character.get(), messages::kPausePathMove);
  gameObject().SetActive(true);
  if (gamePlayUI) gamePlayUI->SetActive(false);
  if (adsManager) adsManager->LogEvent("Paused");
}

// End of the opening slide.
void PauseScript::PauseEverything() { Time::SetTimeScale(0); }

void PauseScript::ResumeClicked() {
  if (SoundOn()) {
    dialogs::Play(buttonSound.get());
    dialogs::PlayOnce(dialogSound.get(), dialogOut);
    dialogs::Play(dialogs::SourceNamed("GamePlaySound"));
  }
  if (adsManager) adsManager->LogEvent("Resumed");
  // The slide-out runs on normal game time.
  Time::SetTimeScale(1);
  // A slide-in still in its delay would start after this slide-out, win the
  // panel and freeze the run again; drop it.
  if (dialog) Tween::CancelAll(*dialog);
  dialogs::SlideY(dialog.get(), kHiddenY, 0.45f, 0, messages::kHideDialog, &gameObject());
}

// End of the closing slide.
void PauseScript::HideDialog() {
  Constansts::isGamePaused = false;
  Objects::SendMessage(Objects::FindWithTag("Player"), messages::kResumePathMove);
  if (gamePlayUI) gamePlayUI->SetActive(true);
  gameObject().SetActive(false);
  if (SoundOn()) Audio::SetPaused(false);
}

void PauseScript::LeaveRun(const char* event) {
  if (event && adsManager) adsManager->LogEvent(event);
  Constansts::isGamePaused = false;
  // A hurdle can still hit the held rider while the panel slides in (a
  // swinging one does). Leaving then must not carry the crash into the next
  // run, which would never score or crash again.
  Constansts::isCrashed = false;
  Constansts::isGameOver = false;
  Constansts::isNeutral = false;
  Time::SetTimeScale(1);
}

void PauseScript::RestartClicked() {
  if (SoundOn()) dialogs::Play(buttonSound.get());
  LeaveRun("Restart");
  Constansts::SceneToLoad = "Level";
  Scenes::Load("LoadingScene");
}

void PauseScript::MainMenuClicked() {
  if (SoundOn()) dialogs::Play(buttonSound.get());
  LeaveRun("MM From Pause");
  Scenes::Load("MainMenu");
}

void PauseScript::LevelsClicked() {
  if (SoundOn()) dialogs::Play(buttonSound.get());
  LeaveRun(nullptr);
  Scenes::Load("LevelSelection");
}

void PauseScript::SfxClicked() {
  if (Settings::GetInt(keys::kSfx, 0) == 1) {
    dialogs::Play(buttonSound.get());
    Settings::SetInt(keys::kSfx, 0);
    if (sfxBtn) sfxBtn->sprite = sfxEnabled;
    Audio::SetPaused(false);
  } else {
    Settings::SetInt(keys::kSfx, 1);
    if (sfxBtn) sfxBtn->sprite = sfxDisabled;
    Audio::SetPaused(true);
  }
}

}  // namespace flume
