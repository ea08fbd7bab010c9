#pragma once
// The four dialogs that open over a run in "Level": pause, continue-by-video,
// level failed and rate. The Level builder calls BuildLevelDialogs() while it
// builds the scene, then WireLevelDialogs() once the HUD, the score script and
// the run manager exist (both may be called inside the same scene builder).
//
// What BuildLevelDialogs() creates:
//  - under `hudCanvas`, four dialog roots, all inactive, drawn above the HUD
//    in this order: "PauseDialog", "WatchVideoDialog", "LevelFailedDialog",
//    "RateDialog" (each with its panel, buttons, labels and sound source);
//  - the scene root "ButtonSound" (sound source, clip "click"): the shared
//    click sound that the dialogs look up by name. The Level builder must not
//    create another one.
// It does not create "GamePlaySound" (the gameplay music) nor "AdsManager".
//
// `hudCanvas` must be the canvas object itself, not the HUD root that the
// dialogs hide while they are open (`gamePlayUI`): the dialogs are its
// siblings, so hiding the HUD leaves them visible.
//
// What the Level builder wires on its side (WireLevelDialogs does the rest):
//  - ScoreScript::pauseDialog          = dialogs.pauseDialog
//  - CharacterCollisionScript::levelFailedDialog   = dialogs.levelFailedDialog
//  - CharacterCollisionScript::watchAdDialogScript = dialogs.watchVideo

#include "platform/GameObject.h"
#include "platform/UI.h"

namespace flume {

class PauseScript;
class WatchVideoDialogScript;
class LevelFailScript;
class RateScript;
class ScoreScript;
class GameManagerScript;

struct LevelDialogs {
  // Dialog roots (inactive after the build); each carries its script.
  GameObject* pauseDialog = nullptr;
  GameObject* watchVideoDialog = nullptr;
  GameObject* levelFailedDialog = nullptr;
  GameObject* rateDialog = nullptr;
  GameObject* optionsDialog = nullptr;  // opened from the pause dialog, drawn above all four

  PauseScript* pause = nullptr;
  WatchVideoDialogScript* watchVideo = nullptr;
  LevelFailScript* levelFail = nullptr;
  RateScript* rate = nullptr;

  GameObject* buttonSound = nullptr;  // the scene root "ButtonSound"
};

// What the dialogs need from the rest of the gameplay scene.
struct LevelDialogsRefs {
  GameObject* gamePlayUI = nullptr;          // the HUD root, hidden while a dialog is open
  ScoreScript* scoreScript = nullptr;        // the run's score and its two HUD labels
  GameManagerScript* gameManager = nullptr;  // its `character` is the rider
  Text* gameCoinsText = nullptr;             // the HUD's coin counter
  Button* hudPauseButton = nullptr;          // the HUD's pause button, or null
};

// Builds the four dialogs (inactive) under `hudCanvas` and the "ButtonSound" root.
LevelDialogs BuildLevelDialogs(GameObject* hudCanvas);

// Fills the dialogs' references into the rest of the scene and binds the HUD's
// pause button to the pause dialog's PauseClicked.
void WireLevelDialogs(const LevelDialogs& dialogs, const LevelDialogsRefs& refs);

}  // namespace flume
