#pragma once
// The options panel's scene data (ui/OptionsScript.h), shared by the main
// menu and the pause dialog.

#include "platform/Api.h"

namespace flume {

// The panel as a dialog over the whole of `canvas`, inactive once built; its
// buttons play `click`. The display rows (fullscreen, frame pacing, render
// quality) are there only in a desktop window (ApplicationState::desktopWindow).
GameObject* BuildOptionsPanel(GameObject* canvas, AudioSource* click);
// A button under `parent` that opens `panel`.
Button* BuildOptionsButton(GameObject* parent, GameObject* panel, Vec2 pos, Vec2 size, float fontSize);

}  // namespace flume
