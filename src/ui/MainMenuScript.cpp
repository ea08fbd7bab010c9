/*
 * Start applies the stored sound switch, finds or creates the music and the ads facade, and then
 * follows up a run if Constansts::isFromGamePlay is set. After that, Update watches the back key
 * while the click handlers log events, change scene or flip the sound. The sound state lives in
 * the stored kSfx value, the button's sprite and the global audio pause, and SfxClicked has to
 * change them together.
 */
#include "ui/MainMenuScript.h"

#include "ads/AdsManager.h"
#include "core/Constansts.h"
#include "core/StoredSettings.h"
#include "ui/MenuSupport.h"
#include "ui/OptionsScript.h"

namespace flume {

const MessageTable& MainMenuScript::Messages() const {
  static const MessageTable t{
      On("FBLikedClicked", &MainMenuScript::FBLikedClicked),
      On("SfxClicked", &MainMenuScript::SfxClicked),
      On("MoreAppsClicked", &MainMenuScript::MoreAppsClicked),
      On("LeaderboardClicked", &MainMenuScript::LeaderboardClicked),
  };
  return t;
}

void MainMenuScript::Start() {
  // The stored value is inverted: 1 means sound off, and the default 0 means on, so a first launch
  // has sound.
  if (Settings::GetInt(keys::kSfx, 0) == 1) {
    if (Image* img = sfxBtn.get()) img->sprite = sfxDisabled;
    Audio::SetPaused(true);
  }
  menus::EnsureMusic();

  if (GameObject* o = Objects::Find("AdsManager")) {
    adsManager = o->GetComponent<AdsManager>();
  } else if (Template t = Templates::Load("Prefabs/AdsManager")) {
    // First visit after launch: the facade is created here and lives on.
    GameObject* made = Objects::Instantiate(t);
    Objects::DontDestroyOnLoad(made);
    // This name is what Objects::Find looks for here and on the other screens. Under another name
    // the surviving facade would not be found, and the next visit would create a second one.
    made->SetName("AdsManager");
    adsManager = made->GetComponent<AdsManager>();
    StartSequence(LoadAds());
  }

  Debug::Log(std::string(Constansts::isFromGamePlay ? "True" : "False") + "    " +
             std::to_string(Constansts::adCount));
  if (Constansts::isFromGamePlay) {
    if (adsManager) adsManager->ShowInterstitialAd();
    StartSequence(ShowRateDialog());
  }
  Settings::SetInt(keys::kFirstTime, 1);
  Log(AdEvents::kMainMenu);
  // Cleared last, since the log line and the branch above read it. Left set, it would make every
  // later visit request another interstitial.
  Constansts::isFromGamePlay = false;
}

void MainMenuScript::Update() {
  if (!Input::GetKeyDown("escape")) return;
  // Ignores the key for the scene's first 3.5 s, which outlasts the 3 s ShowRateDialog waits
  // before it closes the rate dialog.
  if (Time::timeSinceLevelLoad() <= kBackKeyGuardSeconds) return;
  if (rateDialog && rateDialog->activeSelf()) return;
  if (scoresDialog && scoresDialog->activeSelf()) return;  // the key closes the board
  // The options panel handles the key itself, so acting on it here too would open the exit dialog
  // over the panel.
  if (OptionsScript::IsOpen(optionsDialog.get())) return;
  if (exitDialog) exitDialog->SetActive(true);
  if (adsManager) adsManager->ShowChartboost();
}

Sequence MainMenuScript::LoadAds() {
  co_await Wait(0.1);
  if (adsManager) adsManager->RequestBanner();
  if (adsManager) adsManager->RequestAdmobInterstitial();
}

// Closes the rate dialog after a run; it never opens it.
Sequence MainMenuScript::ShowRateDialog() {
  co_await Wait(3);
  if (rateDialog) rateDialog->SetActive(false);
}

Sequence MainMenuScript::PerformAction(Ref<GameObject> button, int actionNum) {
  (void)button;
  co_await Wait(0);
  if (actionNum == 2) Scenes::Load("Garage");
}

void MainMenuScript::ClickSound() { menus::Click(buttonSound.get()); }

void MainMenuScript::Log(const char* eventName) {
  if (adsManager) adsManager->LogEvent(eventName);
}

void MainMenuScript::PlayClicked(GameObject* /*button*/) {
  ClickSound();
  Log(AdEvents::kPlayClicked);
  // The loading screen destroys the menu music on the way, so the selection screen creates it anew
  // through EnsureMusic.
  Constansts::SceneToLoad = "SelectionScene";
  Scenes::Load("LoadingScene");
}

void MainMenuScript::GarageClicked(GameObject* button) {
  ClickSound();
  buttonNumClicked = 2;
  isButtonAlreadyClicked = true;
  StartSequence(PerformAction(Ref<GameObject>(button), 2));
  Log(AdEvents::kGarageClicked);
}

void MainMenuScript::FBLikedClicked() {
  ClickSound();
  Log(AdEvents::kFBLikeClicked);
}

void MainMenuScript::RateUsClicked(GameObject* /*button*/) {
  ClickSound();
  Log(AdEvents::kRateUsMMClicked);
}

void MainMenuScript::MoreAppsClicked() {
  ClickSound();
  Log(AdEvents::kMoreAppsClicked);
}

void MainMenuScript::LeaderboardClicked() {}

void MainMenuScript::SfxClicked() {
  if (Settings::GetInt(keys::kSfx, 0) != 1) {
    // Sound off; no click sound.
    Audio::SetPaused(true);
    Settings::SetInt(keys::kSfx, 1);
    if (GameObject* music = Objects::FindWithTag("Music"))
      if (auto* src = music->GetComponent<AudioSource>()) src->Stop();
    if (Image* img = sfxBtn.get()) img->sprite = sfxDisabled;
    return;
  }
  // Played directly, because the stored switch still says off at this point and ClickSound asks
  // the switch first.
  if (buttonSound) buttonSound->Play();
  Settings::SetInt(keys::kSfx, 0);
  if (Image* img = sfxBtn.get()) img->sprite = sfxEnabled;
  Audio::SetPaused(false);
  if (GameObject* music = Objects::FindWithTag("Music")) {
    if (auto* src = music->GetComponent<AudioSource>()) src->Play();
  } else {
    // If the menu opened with sound off, EnsureMusic created no music object, so there may be none
    // to restart.
    menus::CreateMusicObject();
  }
}

}  // namespace flume
