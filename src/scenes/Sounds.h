#pragma once
// The game's sound clips, synthesised: no sound files ship with the game.
// Pure CPU: each clip is mono PCM in [-1, 1] at the rate asked for, and its
// length in seconds is fixed by the clip, whatever the rate, so the engine can
// know how long a clip plays without making it.

#include <string>
#include <string_view>
#include <vector>

namespace flume::sounds {

inline constexpr int kDefaultSampleRate = 44100;

struct ClipInfo {
  const char* name;
  double seconds;
  bool music;  // made to loop seamlessly
};

// Every clip, in a fixed order.
const std::vector<ClipInfo>& Clips();
const ClipInfo* Find(std::string_view name);
// The clip's samples at `sampleRate`; empty for an unknown name.
std::vector<float> Synthesize(std::string_view name, int sampleRate = kDefaultSampleRate);
// Tells the engine how long each clip plays (Audio::RegisterClipLength).
void RegisterClipLengths();

}  // namespace flume::sounds
