/*
 * Wraps the store for the sound switch, the best score and finished runs. Missing keys read as 0,
 * which means sound on and no best yet.
 */
#include "core/StoredSettings.h"

#include "core/ScoreScript.h"
#include "platform/Api.h"

namespace flume {

bool SoundOn() { return Settings::GetInt(keys::kSfx, 0) == 0; }
void SetSoundOn(bool on) { Settings::SetInt(keys::kSfx, on ? 0 : 1); }

int32_t StoredBest() { return Settings::GetInt(keys::kHighScore, 0); }
void StoreBest(float score) { Settings::SetInt(keys::kHighScore, ScoreScript::Shown(score)); }

int EnterFinishedRun(float score) {
  return BestRuns::Enter(ScoreScript::Shown(score), Settings::GetInt(keys::kCharacter, 0));
}

}  // namespace flume
