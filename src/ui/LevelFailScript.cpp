/*
 * Start settles the whole finished run in one pass: it shows the score, updates the stored best,
 * adds the run's coins to the stored total, then slides the panel in and starts the delayed
 * sequences. The exit buttons clear the run flags in Constansts before loading a scene, because
 * these statics outlive the scene. ShowRateDialog and NoRateClicked belong together: the first
 * hides and parks the panel, the second slides it back from there.
 */
#include "ui/LevelFailScript.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "ads/AdsManager.h"
#include "core/Constansts.h"
#include "core/ScoreScript.h"
#include "core/StoredSettings.h"
#include "ui/DialogSupport.h"

namespace flume {

using dialogs::SoundOn;

namespace {

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

// The HUD counter holds a decimal integer; anything else counts as 0 coins
// rather than failing the dialog half-way through its stores.
int32_t ParseCount(const std::string& s) {
  int32_t n = 0;
  const char* b = s.data();
  const char* e = b + s.size();
  while (b < e && *b == ' ') ++b;
  while (e > b && e[-1] == ' ') --e;
  // from_chars stops at the first character it can't use, so the test p == e rejects "12a" as a
  // whole instead of reading 12. " 12 " gives 12, while an empty text or a number too large for 32
  // bits gives 0.
  const auto [p, ec] = std::from_chars(b, e, n);
  return ec == std::errc() && p == e ? n : 0;
}

// Forms the sum in 64 bits, where two 32-bit values can't overflow, and then clamps it: 2147483647
// + 5 stays 2147483647 instead of wrapping to a negative coin total.
int32_t SaturatingAdd(int32_t a, int32_t b) {
  const int64_t s = static_cast<int64_t>(a) + b;
  if (s > kIntMax) return kIntMax;
  if (s < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(s);
}

}  // namespace

// The table is built on the first call and shared by all instances. The strings are the names
// senders use, so renaming a method must leave its string alone.
const MessageTable& LevelFailScript::Messages() const {
  static const MessageTable t{
      On("RestartClicked", &LevelFailScript::RestartClicked),
      On("MainMenuClicked", &LevelFailScript::MainMenuClicked),
      On("LevelsClicked", &LevelFailScript::LevelsClicked),
      On("NoRateClicked", &LevelFailScript::NoRateClicked),
      On("PostScoreAndShowLeaderboard", &LevelFailScript::PostScoreAndShowLeaderboard),
      On("AchievementsClicked", &LevelFailScript::AchievementsClicked),
  };
  return t;
}

void LevelFailScript::Start() {
  if (gamePlayUI) gamePlayUI->SetActive(false);

  const std::string runScore =
      scoreScript && scoreScript->scoreText ? scoreScript->scoreText->text : std::string("0");
  if (Wired(scoreText, *this, "scoreText")) scoreText->text = runScore;
  const int32_t best = StoredBest();
  const float score = scoreScript ? scoreScript->score : 0.0f;
  // A tie counts as a new best: with 120 stored, a score of 120 takes this branch, while 119.5
  // shows the HUD's high score text instead. Without a scoreScript the score is 0.
  if (score >= static_cast<float>(best)) {
    if (highScoreText) highScoreText->text = scoreText ? scoreText->text : runScore;
    StoreBest(score);
  } else if (highScoreText && scoreScript && scoreScript->highScoreText) {
    highScoreText->text = scoreScript->highScoreText->text;
  }
  EnterFinishedRun(score);

  // The HUD text is the source of the run's coins, so a change to that counter's format would make
  // them count as 0 here.
  const int32_t runCoins = gameCoinsText ? ParseCount(gameCoinsText->text) : 0;
  if (Wired(coinsText, *this, "coinsText")) coinsText->text = std::to_string(runCoins);
  const int32_t total = SaturatingAdd(runCoins, Settings::GetInt(keys::kCoins, 0));
  if (Wired(totalCoinsText, *this, "totalCoinsText")) totalCoinsText->text = std::to_string(total);
  // Stored even when the total has no text to show it. Every pass adds the coins again, so this
  // must stay a once-only step: 30 coins on a stored 200 give 230, and a second pass would give
  // 260.
  Settings::SetInt(keys::kCoins, total);

  buttonSound = dialogs::SourceNamed("ButtonSound");
  dialog = gameObject().FindChild("Dialog");
  GameObject* menuObject = dialog ? dialog->FindChild("Menu") : nullptr;
  menu = menuObject ? &menuObject->transform() : nullptr;

  dialogs::SlideTo(dialog.get(), Vec3(0), 0.35f, 0.1f);
  if (GameObject* o = Objects::Find("AdsManager")) adsManager = o->GetComponent<AdsManager>();
  ++Constansts::gamePlayAdCount;
  // Not gated by the sound switch: with sound off the global audio pause keeps it silent.
  PlayOwnSound();
  // No prompt wired, none to hide this dialog for.
  if (rateDialog && Settings::GetInt(keys::kDidRate, 0) == 0 && Constansts::gameOverCount % 3 == 0)
    StartSequence(ShowRateDialog());
  // Raised after the test above, which therefore sees the count before this failure. Starting from
  // 1, as the character selection sets it, the tests see 1, 2 and 3, and the third failure is the
  // first to prompt.
  ++Constansts::gameOverCount;
  if (adsManager) {
    adsManager->ShowInterstitialAd();
    adsManager->LogEvent("Level  Failed");
  }
  StartSequence(PlayDialogSound());
}

// Leaves the sound switch to its callers: Start calls it regardless, while the sequences ask
// SoundOn first.
void LevelFailScript::PlayOwnSound() {
  if (auto* own = gameObject().GetComponent<AudioSource>()) own->Play();
}

Sequence LevelFailScript::PlayDialogSound() {
  co_await Wait(0.1);
  if (SoundOn()) PlayOwnSound();
}

Sequence LevelFailScript::ShowFailed() {
  co_await Wait(0.5);
  if (SoundOn()) PlayOwnSound();
}

// The panel's slide-in ends at about 0.45 s, so the player sees it for a second before it gives
// way to the prompt.
Sequence LevelFailScript::ShowRateDialog() {
  co_await Wait(1.5);
  if (dialog) {
    dialog->SetActive(false);
    dialog->transform().SetLocalPosition(Vec3(0, kParkedY, 0));
  }
  if (rateDialog) rateDialog->SetActive(true);
}

Sequence LevelFailScript::ShowMenu(float delay) {
  co_await Wait(delay);
  float d = 0;
  if (Transform* m = menu.get()) {
    // Copy first: a swoosh or tween must not see the list change under it.
    const auto buttons = m->gameObject().children();
    for (size_t i = 0; i < buttons.size(); ++i) {
      // Staggers the buttons by 0.2 s: the first three start at 0, 0.2 and 0.4 s.
      d = (static_cast<float>(i) / 2.5f) * 0.5f;
      GameObject* button = buttons[i];
      StartSequence(PlaySwooshSound(Ref<GameObject>(button), d));
      // Only x is animated, so each button keeps its own height while it slides in.
      Tween::Start(*button, TweenSpec{.kind = TweenKind::Move,
                                      .target = Vec3(kMenuButtonX, 0, 0),
                                      .local = true,
                                      .axisX = true,
                                      .axisY = false,
                                      .axisZ = false,
                                      .duration = 0.5f,
                                      .delay = d,
                                      .ease = Ease::EaseOutBack});
    }
  }
  // d still holds the last button's delay. With three buttons and a delay of 0.5 this waits 0.4 +
  // 0.5 - 0.25 = 0.65 s.
  co_await Wait(d + delay - 0.25f);
}

Sequence LevelFailScript::PlaySwooshSound(Ref<GameObject> button, float delay) {
  co_await Wait(delay);
  // The swoosh plays whatever the sound switch says.
  if (GameObject* b = button.get())
    if (auto* s = b->GetComponent<AudioSource>()) s->Play();
}

// Every exit has to call this: with isGameOver or isCrashed left set, PauseScript would refuse to
// pause the next run.
void LevelFailScript::ResetConstants() {
  Constansts::isGameOver = false;
  Constansts::isCrashed = false;
  Constansts::isNeutral = false;
}

void LevelFailScript::RestartClicked() {
  if (SoundOn()) dialogs::Play(buttonSound.get());
  ResetConstants();
  Constansts::SceneToLoad = "Level";
  Scenes::Load("LoadingScene");
}

void LevelFailScript::MainMenuClicked() {
  if (SoundOn()) dialogs::Play(buttonSound.get());
  ResetConstants();
  Scenes::Load("MainMenu");
}

void LevelFailScript::LevelsClicked() {
  if (SoundOn()) dialogs::Play(buttonSound.get());
  ResetConstants();
  Scenes::Load("LevelSelection");
}

// Brings the panel back once the rate dialog has slid out (0.65 s).
void LevelFailScript::NoRateClicked() {
  if (!dialog) return;
  dialog->SetActive(true);
  dialogs::SlideTo(dialog.get(), Vec3(0), 0.35f, 0.71f);
}

}  // namespace flume
