#pragma once
// The player's options: music and effects volume, and a desktop window's
// display (fullscreen, frame pacing, render quality, the remembered window).
// Each is stored under its own key (keys:: in StoredSettings.h) and applied
// at once: the volumes to the audio groups, the display to the application
// state the front end follows. The sound switch ("Sfx") keeps its meaning:
// it silences everything whatever the volumes say.

#include <string>
#include <vector>

#include "platform/Api.h"

namespace flume::options {

inline constexpr int kVolumeStep = 10;  // percent a -/+ press moves a volume
inline constexpr int kMaxFrameCap = 1000;
inline constexpr int kMinWindowSide = 200;
inline constexpr int kMaxWindowSide = 16384;
inline constexpr int kMaxWindowCoordinate = 65536;  // either way from the desktop's origin

// A value of a cycling option and what the panel shows for it.
struct Choice {
  int value;
  std::string label;
};
// VSYNC, 30 FPS, 60 FPS, NO CAP (FramePacing values).
const std::vector<Choice>& FramePacingChoices();
// AUTO, 50%, 75%, 100% (RenderScale percent values, 0 auto).
const std::vector<Choice>& RenderScaleChoices();
// The choice after `current` in `choices`, round; the first when `current` is none of them.
int NextChoice(const std::vector<Choice>& choices, int current);
std::string FramePacingLabel(int pacing);
std::string RenderScaleLabel(int percent);

// Percent, 0 to 100: the volume in effect.
int MusicVolume();
int EffectsVolume();
// Stores the volume (clamped to 0-100) and applies it to what plays.
void SetMusicVolume(int percent);
void SetEffectsVolume(int percent);

bool Fullscreen();
void SetFullscreen(bool on);
// The pacing in effect: kPacingVSync, kPacingUncapped or a cap (the game's
// own vSyncCount and targetFrameRate until the player chose).
int FramePacing();
void SetFramePacing(int pacing);
// Percent of the window's resolution the 3D view is drawn at, 0 for auto.
int RenderScalePercent();
void SetRenderScalePercent(int percent);

// At the start of a run: the stored options into the audio groups and, with
// `display` (a player's desktop window), into the application state. A stored
// value out of its range is ignored with a message; nothing is rewritten.
void ApplyStored(bool display);
// Stores the window a front end reports (its fullscreen state, and its
// place and size when they are known).
void StoreWindow(const ApplicationState& app);
// Stores where a front end's adaptive render scale settled (50 % to 100 %).
void StoreSettledRenderScale(const ApplicationState& app);

}  // namespace flume::options
