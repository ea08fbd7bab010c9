#pragma once
// The game's sound clips, synthesised: no sound files ship with the game.
// Pure CPU: each clip is mono PCM in [-1, 1] at the rate asked for, exactly
// as long as the length the game registers for it, whatever the rate. The
// tunes are made of 16-second rounds, so they loop without a seam.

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
// The clip's samples at `sampleRate`, as long as the game says the clip is
// (scenes/ClipLengths); empty for an unknown name.
std::vector<float> Synthesize(std::string_view name, int sampleRate = kDefaultSampleRate);

}  // namespace flume::sounds
