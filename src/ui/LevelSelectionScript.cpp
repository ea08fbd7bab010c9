/*
 * Turns a tap on a character button into a stored rider and a started run: the press tints the
 * button, the release reads the rider from the button's name, stores it and goes on into
 * PlayClicked. State passes between scenes through the statics in Constansts, which PlayClicked
 * fills before it loads the loading screen.
 */
#include "ui/LevelSelectionScript.h"

#include "ads/AdEmpty.h"
#include "ads/AdsManager.h"
#include "core/Constansts.h"
#include "core/StoredSettings.h"
#include "ui/MenuSupport.h"


namespace flume {

const MessageTable& LevelSelectionScript::Messages() const {
  static const MessageTable t{
      On("PlayClicked", &LevelSelectionScript::PlayClicked),
      On("BackClicked", &LevelSelectionScript::BackClicked),
  };
  return t;
}

void LevelSelectionScript::Awake() {
  if (GameObject* o = Objects::Find("AdsManager")) adsManager = o->GetComponent<AdsManager>();
}

void LevelSelectionScript::Start() {
  if (Constansts::isFromGamePlay) StartSequence(ShowRateDialog());
  menus::EnsureMusic();
  Settings::SetInt(keys::kRateCount, Settings::GetInt(keys::kRateCount, 0) + 1);
  // Cleared only after the test at the top has read it, so that a later visit without a run in
  // between is not taken for a return from play.
  Constansts::isFromGamePlay = false;
  if (adsManager) adsManager->LogEvent(AdEvents::kCharacterSelection);
}

// Closes the rate dialog after a run; it never opens it.
Sequence LevelSelectionScript::ShowRateDialog() {
  co_await Wait(0.5);
  if (rateDialog) rateDialog->SetActive(false);
}

void LevelSelectionScript::ClickSound() { menus::Click(buttonSound.get()); }

void LevelSelectionScript::CharacterClicked(Image* buttonImage) {
  ClickSound();
  if (buttonImage) buttonImage->color = Vec4(1, 1, 1, 0.31f);  // the pressed look
}

std::optional<int> LevelSelectionScript::CharacterIndexFromName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  const char last = name.back();
  // A trailing 0 would select index -1, which no run can use.
  if (last < '1' || last > '9') return std::nullopt;
  // Only the last digit is read: "Button3" gives 2, but "Button12" gives 1, the same as "Button2".
  return last - '1';
}

void LevelSelectionScript::CharacterReleased(Image* buttonImage) {
  Debug::Log("选择角色界面选择角色");
  // Away from the boot screen (a scene started on its own) there is no bridge.
  if (AdEmpty* bridge = AdEmpty::Instance.get()) bridge->ADShowNative(false);
  ClickSound();
  if (!buttonImage) return;
  // Restored before the name is checked, so a rejected button doesn't keep its pressed look.
  buttonImage->color = Vec4(1, 1, 1, 0);
  const std::string& name = buttonImage->gameObject().name();
  const std::optional<int> index = CharacterIndexFromName(name);
  if (!index) {
    const std::string msg = "character button \"" + name +
                            "\" does not end in a digit 1 to 9; no character stored, no run started";
    Diagnostic(msg);
    TraceEvent("error", {{"text", msg}});
    return;
  }
  Settings::SetInt(keys::kCharacter, *index);
  PlayClicked();
}

void LevelSelectionScript::PlayClicked() {
  ClickSound();
  ++Constansts::adCount;
  // Set on the way into the run, not out of it. The next main menu or selection screen reads it as
  // a return from play and clears it.
  Constansts::isFromGamePlay = true;
  Constansts::gameOverCount = 1;
  Constansts::SceneToLoad = "Level";
  Scenes::Load("LoadingScene");
}

void LevelSelectionScript::BackClicked() {
  ClickSound();
  Scenes::Load("MainMenu");
}

}  // namespace flume
