#pragma once
// What the menu screens share: the click sound and the menu music object that
// survives scene loads (the sound switch is core/StoredSettings.h).

#include "core/StoredSettings.h"
#include "platform/Api.h"

namespace flume::menus {

using flume::SoundOn;

inline void Click(AudioSource* buttonSound) {
  if (SoundOn() && buttonSound) buttonSound->Play();
}

// Creates the menu music from "Prefabs/Music", marks it to survive scene
// loads and names it "Music". Null when the template is missing.
inline GameObject* CreateMusicObject() {
  Template t = Templates::Load("Prefabs/Music");
  if (!t) return nullptr;
  GameObject* music = Objects::Instantiate(t);
  if (!music) return nullptr;
  Objects::DontDestroyOnLoad(music);
  music->SetName("Music");
  return music;
}

// The menu music when sound is on and there is none yet.
inline void EnsureMusic() {
  if (!Objects::FindWithTag("Music") && SoundOn()) CreateMusicObject();
}

}  // namespace flume::menus
