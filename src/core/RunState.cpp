/*
 * ClearRunFlags resets only the five flags of a run; ResetRunState builds on it and also resets
 * what outlasts a run, two of its counters starting at 1.
 */
#include "core/RunState.h"

#include "core/Constansts.h"
#include "core/SwipeControl.h"

namespace flume {

void ClearRunFlags() {
  Constansts::isGameStarted = false;
  Constansts::isGamePaused = false;
  Constansts::isGameOver = false;
  Constansts::isCrashed = false;
  Constansts::isNeutral = false;
}

void ResetRunState() {
  ClearRunFlags();
  Constansts::SceneToLoad.clear();
  Constansts::isFromGamePlay = false;
  Constansts::adCount = 0;
  Constansts::gamePlayAdCount = 1;
  Constansts::gameOverCount = 1;
  SwipeControl::swipeDirection = Swipe::None;
}

}  // namespace flume
