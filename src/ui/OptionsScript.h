#pragma once
// The options panel: music and effects volume in steps, and on a desktop
// window fullscreen, frame pacing and render quality, each applied and
// stored as it is pressed (core/OptionSettings.h). Opened from the main menu
// and the pause dialog; Back, or the back key, closes it.

#include <string>

#include "platform/Api.h"

namespace flume {

class OptionsScript : public Script {
 public:
  Ref<Text> musicValue;
  Ref<Text> effectsValue;
  // Null where the panel has no display rows (not a desktop window).
  Ref<Text> fullscreenValue;
  Ref<Text> pacingValue;
  Ref<Text> qualityValue;
  Ref<AudioSource> buttonSound;
  Ref<Button> backButton;

  std::string TypeName() const override { return "OptionsScript"; }
  void OnEnable() override { Refresh(); }
  // The window can change under the panel (F11). The back key closes it
  // also where no focus navigation routes the key to its Back button (a phone).
  void Update() override;

  void MusicDown();
  void MusicUp();
  void EffectsDown();
  void EffectsUp();
  void FullscreenClicked();
  void PacingClicked();
  void QualityClicked();
  void CloseClicked();

  // Open, as the menus that read the back key themselves must know.
  static bool IsOpen(const GameObject* panel) { return panel && panel->activeSelf(); }

 private:
  void Click();
  void Refresh();
};

}  // namespace flume
