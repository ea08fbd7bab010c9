#pragma once
// The engine's sound sources played through SDL2_mixer. Every clip comes from
// the engine's asset registry, once, and is converted to the device's format.
// A source's own clip plays on a channel of its own (looping when the source
// loops) and follows its volume times its group's (music, effects); one-shots
// take any free channel. The global
// audio pause halts every channel until it is cleared. Without an audio
// device the backend stays silent after one diagnostic.
//
// Making the clips takes longer than a launch should (the tunes are seconds
// of synthesis), so the device may open after the first frame and the clips
// are made in the background, one after another: a looping source asked to
// play before the device is open or before its clip is made starts as soon
// as both are there (Pump, once a frame); a one-shot is made on the spot if
// it is not made yet (they are short), or dropped while there is no device.

#include <SDL_mixer.h>

#include <array>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop/MixerLibrary.h"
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
  // Starts making every clip the registry names, in the background (in a
  // browser, one a frame in Pump), so that nothing is made in the middle of
  // a run. Needs the device open. The registry is copied: it may go first.
  void StartPreparing(const AssetRegistry& assets);
  // Once a frame: starts the looping sources whose clips have been made.
  void Pump();
  bool open() const { return open_; }

  void OnSourceOp(AudioSource& source, SoundOp op, const std::string& clip) override;
  void OnSourceDestroyed(AudioSource& source) override;
  void SetGlobalPause(bool paused) override;
  void SetGroupVolume(AudioGroup group, float volume) override;

 private:
  // The clip's chunk; when it is still being made, null unless `wait`.
  Mix_Chunk* Chunk(const AssetRegistry& assets, const std::string& clip, bool wait);
  Mix_Chunk* MakeChunk(const std::string& clip, const std::vector<float>& mono);
  // The made samples of a clip the background is making, taken; nullopt when it
  // has not finished it (or is not making it: then `pending` is false).
  std::optional<std::vector<float>> TakeMade(const std::string& clip, bool wait, bool* pending);
  void Start(AudioSource& source, Mix_Chunk* chunk, bool pausedBySource);
  int ChannelFor(AudioSource& source);
  // Starts a channel's sound at the source's volume times its group's.
  void SetChannelVolume(int channel, float volume, AudioGroup group);
  static int Volume(float v);
  void StopPreparing();

  // Clips made in the background.
  struct Preparation {
    std::mutex mutex;
    std::condition_variable madeOne;
    std::deque<std::string> queue;  // still to make
    std::string making;             // being made now
    std::map<std::string, std::vector<float>> made;
    bool stop = false;
  };
  std::shared_ptr<Preparation> prep_;
  std::unique_ptr<AssetRegistry> prepAssets_;
  std::thread worker_;
  // Looping sources asked to play before their clip or the device was there.
  struct Waiting {
    std::string clip;
    bool paused = false;
  };
  std::map<AudioSource*, Waiting> waiting_;

  const mixer::Functions* mix_ = nullptr;  // set by Open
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
