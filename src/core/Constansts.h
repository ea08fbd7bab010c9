#pragma once
// Run state shared by every scene for the life of the process: the per-frame
// flags of a run and the few values that cross scene loads. Only static
// fields; the name is spelt so on purpose, the whole game refers to it.

#include <cstdint>
#include <string>

namespace flume {

class Constansts {
 public:
  Constansts() = delete;

  // The start-up sequence has ended and the rider has been told to go.
  inline static bool isGameStarted = false;
  // The pause dialog holds the run.
  inline static bool isGamePaused = false;
  // The game-over step after a crash has run.
  inline static bool isGameOver = false;
  // The rider hit a hurdle and the run has not continued.
  inline static bool isCrashed = false;
  // The scene that the loading screen opens next.
  inline static std::string SceneToLoad;
  // A run was started from the character selection since a menu last looked.
  inline static bool isFromGamePlay = false;
  // Runs started from the character selection.
  inline static int32_t adCount = 0;
  // One more than the number of level-failed dialogs opened.
  inline static int32_t gamePlayAdCount = 1;
  // Raised and cleared together with isCrashed.
  inline static bool isNeutral = false;
  // Rate-prompt cadence counter.
  inline static int32_t gameOverCount = 1;
};

}  // namespace flume
