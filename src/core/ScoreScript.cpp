/*
 * Adds to the score in each frame that is not paused, crashed or over, and writes it to the
 * labels. Start loads the stored best into highScore, which Update compares with but does not
 * raise.
 */
#include "core/ScoreScript.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/CharacterInputScript.h"
#include "core/Constansts.h"
#include "core/Messages.h"
#include "core/StoredSettings.h"

namespace flume {

int32_t ScoreScript::Shown(float value) {
  const double rounded = std::round(static_cast<double>(value));
  // Negated so that NaN, which fails every comparison, also gives 0.
  if (!(rounded > 0)) return 0;
  // The limit is tested before the cast, since converting a double too large for int32_t is
  // undefined.
  return rounded >= std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                        : static_cast<int32_t>(rounded);
}

void ScoreScript::Start() {
  highScore = StoredBest();
  if (Wired(highScoreText, *this, "highScoreText")) highScoreText->text = std::to_string(highScore);
}

void ScoreScript::Update() {
  if (Constansts::isGamePaused || Constansts::isGameOver || Constansts::isCrashed) return;

  const float speed = characterInputManager ? characterInputManager->GetSpeed() : 0.0f;
  // A negative speed cannot lower the score. At speed 20, factor 1 and a 0.02 second frame, 0.4 is
  // added.
  const float s = std::clamp(speed, 0.0f, kMaxCountedSpeed);
  score += s * (scoreIncFactor * Time::deltaTime());
  if (Wired(scoreText, *this, "scoreText")) scoreText->text = Format(score);

  if (score > static_cast<float>(highScore)) {
    if (Wired(highScoreText, *this, "highScoreText")) highScoreText->text = Format(score);
    // A first run (no best yet) beats nothing worth a badge.
    if (highScoreImage && !highScoreImage->activeSelf() && highScore > 0) highScoreImage->SetActive(true);
  }

  if (Input::GetKeyDown("escape") && pauseDialog && !Constansts::isGameOver) {
    if (!pauseDialog->activeSelf()) {
      pauseDialog->SetActive(true);
      Objects::SendMessage(pauseDialog.get(), messages::kPauseClicked);
    } else {
      Objects::SendMessage(pauseDialog.get(), messages::kResumeClicked);
    }
  }
}

}  // namespace flume
