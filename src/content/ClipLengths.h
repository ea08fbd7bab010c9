#pragma once
// The lengths of the game's named sound clips, so that a sound source knows
// when a clip that does not loop has finished playing.

namespace flume {

struct ClipLength {
  const char* clip;
  double seconds;
};

// Every clip the game plays, with its length.
const ClipLength* GameClips(int* count);

// Registers them with the audio layer.
void RegisterClipLengths();

}  // namespace flume
