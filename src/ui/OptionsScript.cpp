#include "ui/OptionsScript.h"

#include "core/OptionSettings.h"
#include "core/StoredSettings.h"

namespace flume {

namespace {
void Show(const Ref<Text>& text, const std::string& value) {
  if (Text* t = text.get()) t->text = value;
}
std::string Percent(int v) { return std::to_string(v) + "%"; }
}  // namespace

void OptionsScript::Click() {
  if (SoundOn())
    if (AudioSource* s = buttonSound.get()) s->Play();
}

void OptionsScript::Refresh() {
  Show(musicValue, Percent(options::MusicVolume()));
  Show(effectsValue, Percent(options::EffectsVolume()));
  Show(fullscreenValue, options::Fullscreen() ? "ON" : "OFF");
  Show(pacingValue, options::FramePacingLabel(options::FramePacing()));
  Show(qualityValue, options::RenderScaleLabel(options::RenderScalePercent()));
}

void OptionsScript::Update() {
  // Through the button, so the key waits out the panel's first moments as a tap does.
  if (Input::GetKeyDown("escape"))
    if (Button* back = backButton.get(); back && UI::Tap(*back)) return;
  Refresh();
}

void OptionsScript::MusicDown() {
  options::SetMusicVolume(options::MusicVolume() - options::kVolumeStep);
  Click();
  Refresh();
}

void OptionsScript::MusicUp() {
  options::SetMusicVolume(options::MusicVolume() + options::kVolumeStep);
  Click();
  Refresh();
}

// The effects' own click follows the new volume, so the player hears it.
void OptionsScript::EffectsDown() {
  options::SetEffectsVolume(options::EffectsVolume() - options::kVolumeStep);
  Click();
  Refresh();
}

void OptionsScript::EffectsUp() {
  options::SetEffectsVolume(options::EffectsVolume() + options::kVolumeStep);
  Click();
  Refresh();
}

void OptionsScript::FullscreenClicked() {
  options::SetFullscreen(!options::Fullscreen());
  Click();
  Refresh();
}

void OptionsScript::PacingClicked() {
  options::SetFramePacing(options::NextChoice(options::FramePacingChoices(), options::FramePacing()));
  Click();
  Refresh();
}

void OptionsScript::QualityClicked() {
  options::SetRenderScalePercent(options::NextChoice(options::RenderScaleChoices(), options::RenderScalePercent()));
  Click();
  Refresh();
}

void OptionsScript::CloseClicked() {
  Click();
  gameObject().SetActive(false);
  // The back key that closed the panel must not also act on the screen below
  // (open the exit dialog, resume the run) when its script reads the key later in the frame.
  Input::UseKey("escape");
}

}  // namespace flume
