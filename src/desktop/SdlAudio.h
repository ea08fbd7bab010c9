#pragma once
// The engine's sound sources played through SDL2_mixer. Every clip comes from
// the engine's asset registry, once, and is converted to the device's format. A source's own clip plays on a channel of its own (looping when the
// source loops) and follows its volume times its group's (music, effects);
// one-shots take any free channel. The
// global audio pause halts every channel until it is cleared. Without an
// audio device the backend stays silent after one diagnostic.

#include <SDL_mixer.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/Audio.h"

namespace flume {

class SdlAudio : public AudioBackend {
 public:
  SdlAudio() = default;
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Opens the device; false (silent from then on) without one.
  bool Open();
  // Makes every clip the registry names now, so that nothing is made in the
  // middle of a run.
  void Preload(const AssetRegistry& assets);
  bool open() const { return open_; }

  void OnSourceOp(AudioSource& source, SoundOp op, const std::string& clip) override;
  void OnSourceDestroyed(AudioSource& source) override;
  void SetGlobalPause(bool paused) override;
  void SetGroupVolume(AudioGroup group, float volume) override;

 private:
  Mix_Chunk* Chunk(const AssetRegistry& assets, const std::string& clip);
  int ChannelFor(AudioSource& source);
  // Starts a channel's sound at the source's volume times its group's.
  void SetChannelVolume(int channel, float volume, AudioGroup group);
  static int Volume(float v);

  bool open_ = false;
  bool paused_ = false;
  int rate_ = 44100;
  int channels_ = 2;
  Uint16 format_ = AUDIO_S16SYS;
  std::map<std::string, Mix_Chunk*, std::less<>> chunks_;
  std::vector<std::vector<uint8_t>> buffers_;  // the chunks' sample memory
  std::map<const AudioSource*, int> sourceChannels_;
  std::vector<const AudioSource*> channelOwner_;  // which source holds a channel
  std::vector<bool> sourcePaused_;                // paused by its source (not the global pause)
  // What each channel plays at: the source's own volume and its group, so a
  // group's change reaches sounds already playing.
  std::vector<float> channelVolume_;
  std::vector<AudioGroup> channelGroup_;
  std::array<float, kAudioGroupCount> groupVolumes_{1, 1};
  bool warnedUnknown_ = false;
};

}  // namespace flume
