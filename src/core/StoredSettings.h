#pragma once
// The keys of the game's stored settings, spelt once, and the readings of them
// that several scripts share: the sound switch and the best score.

#include <cstdint>
#include <string>
#include <vector>

namespace flume {

namespace keys {
inline constexpr char kHighScore[] = "High Score";  // the best score, a whole number
inline constexpr char kCoins[] = "Coins";           // the coins of every run, banked
inline constexpr char kSfx[] = "Sfx";               // 0: sound on, 1: off
inline constexpr char kMfx[] = "Mfx";               // 1: the pause dialog's own sound muted
inline constexpr char kCharacter[] = "Character";   // the rider picked on the selection screen
inline constexpr char kHelp[] = "Help";             // 1 once the help has been shown
inline constexpr char kDidRate[] = "DidRate";       // 1 once the player went to rate the game
inline constexpr char kRateCount[] = "RateCount";   // runs started from the selection screen
inline constexpr char kFirstTime[] = "FirstTime";   // 1 once the main menu has been seen
// The player's options (core/OptionSettings.h); absent: the default.
inline constexpr char kMusicVolume[] = "MusicVolume";      // percent, 0 to 100 (default 100)
inline constexpr char kEffectsVolume[] = "EffectsVolume";  // percent, 0 to 100 (default 100)
inline constexpr char kFullscreen[] = "Fullscreen";        // 1: a desktop window fills its screen
inline constexpr char kFramePacing[] = "FramePacing";      // 0 vsync, -1 no cap, N: at most N frames a second
inline constexpr char kRenderScale[] = "RenderScale";      // percent of the window's resolution; 0: auto
// Where `auto` last settled, percent (50 to 100): the next run starts there.
inline constexpr char kRenderScaleSettled[] = "RenderScaleSettled";
// The desktop window as it was last left (not fullscreen), in desktop pixels.
inline constexpr char kWindowX[] = "WindowX";
inline constexpr char kWindowY[] = "WindowY";
inline constexpr char kWindowWidth[] = "WindowWidth";
inline constexpr char kWindowHeight[] = "WindowHeight";
}  // namespace keys

// Every key the game keeps, the frame-capture tool's shot counter ("SSNUM")
// included. The settings store keeps these from any file, however many other
// keys it holds.
inline std::vector<std::string> GameSettingKeys() {
  return {keys::kHighScore,   keys::kCoins,         keys::kSfx,        keys::kMfx,
          keys::kCharacter,   keys::kHelp,          keys::kDidRate,    keys::kRateCount,
          keys::kFirstTime,   keys::kMusicVolume,   keys::kEffectsVolume, keys::kFullscreen,
          keys::kFramePacing, keys::kRenderScale,   keys::kWindowX,    keys::kWindowY,
          keys::kWindowWidth, keys::kWindowHeight,  keys::kRenderScaleSettled, "SSNUM"};
}

// The sound switch: "Sfx" 0 means on.
bool SoundOn();
void SetSoundOn(bool on);

// The best score as stored, and a score stored as the new best: the number the
// HUD shows for it (ScoreScript::Shown), so that the best shown after a run is
// the best the next run starts from.
int32_t StoredBest();
void StoreBest(float score);

// A run that has ended, entered on the device's board of best runs with the
// score it was shown with and the rider picked; its place from 0, or -1.
int EnterFinishedRun(float score);

}  // namespace flume
