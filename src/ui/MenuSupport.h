#pragma once
// What the menu screens share: the sound switch, the click sound and the menu
// music object that survives scene loads.

#include "platform/Engine.h"

namespace flume::menus {

// "Sfx" 0 means sound on.
inline bool SoundOn() { return Settings::GetInt("Sfx", 0) == 0; }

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
