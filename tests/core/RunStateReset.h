#pragma once
// The run state lives in process-wide statics (Constansts, the last swipe);
// tests put it back to its start values so that one test never rides on
// what another left behind.

#include "core/Constansts.h"
#include "core/SwipeControl.h"

namespace flume::testing {

inline void ResetRunState() {
  Constansts::isGameStarted = false;
  Constansts::isGamePaused = false;
  Constansts::isGameOver = false;
  Constansts::isCrashed = false;
  Constansts::isNeutral = false;
  Constansts::SceneToLoad.clear();
  Constansts::isFromGamePlay = false;
  Constansts::adCount = 0;
  Constansts::gamePlayAdCount = 1;
  Constansts::gameOverCount = 1;
  SwipeControl::swipeDirection = Swipe::None;
}

}  // namespace flume::testing
