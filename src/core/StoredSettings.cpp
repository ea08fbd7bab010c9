#include "core/StoredSettings.h"

#include <cmath>
#include <limits>

#include "platform/Api.h"

namespace flume {

bool SoundOn() { return Settings::GetInt(keys::kSfx, 0) == 0; }
void SetSoundOn(bool on) { Settings::SetInt(keys::kSfx, on ? 0 : 1); }

int32_t StoredBest() { return Settings::GetInt(keys::kHighScore, 0); }
void StoreBest(float score) { Settings::SetInt(keys::kHighScore, WholeScore(score)); }

int32_t WholeScore(float score) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  const double whole = std::floor(static_cast<double>(score));
  if (!(whole > 0)) return 0;
  return whole >= kMax ? kMax : static_cast<int32_t>(whole);
}

}  // namespace flume
