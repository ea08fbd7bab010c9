#pragma once
// Sound sources and the global audio pause. The engine keeps each source's
// state; a backend (recording when headless, SDL_mixer on the desktop) makes
// the sound. Clips are named; their lengths come from a registry.

#include <string>
#include <string_view>

#include "platform/GameObject.h"

namespace flume {

class AudioSource;

enum class SoundOp { Play, Stop, Pause, UnPause, PlayOneShot, SetVolume };
const char* SoundOpName(SoundOp op);

// What a sound is, for the player's volume settings: music or an effect.
enum class AudioGroup { Effects, Music };
inline constexpr size_t kAudioGroupCount = 2;
const char* AudioGroupName(AudioGroup group);

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void OnSourceOp(AudioSource& source, SoundOp op, const std::string& clip) = 0;
  virtual void OnSourceDestroyed(AudioSource& source) = 0;
  virtual void SetGlobalPause(bool paused) = 0;
  // A group's volume changed (Audio::SetGroupVolume): what plays follows at once.
  virtual void SetGroupVolume(AudioGroup group, float volume) = 0;
};

class AudioSource : public Component {
 public:
  std::string clip;  // the source's own clip
  float volume = 1;
  AudioGroup group = AudioGroup::Effects;
  bool loop = false;
  bool playOnAwake = false;

  void Play();
  void Stop();
  void Pause();
  void UnPause();
  void PlayOneShot(const std::string& oneShotClip, float volumeScale = 1);
  void SetVolume(float v);
  // Playing its own clip (started, not stopped, not past the clip's end unless looping).
  bool isPlaying() const;

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;
  std::unique_ptr<Component> Clone() const override { return std::make_unique<AudioSource>(*this); }

 private:
  void Report(SoundOp op, const std::string& clipName);
  bool playing_ = false;
  bool paused_ = false;
  double playedFor_ = 0;  // seconds of audio time when paused_ or stopped
  double startedAt_ = 0;  // audio clock when play began
};

namespace Audio {
// The global audio pause holds every source until it is cleared.
void SetPaused(bool paused);
bool paused();
// The player's volume of a group, in [0, 1] (values outside are clamped).
void SetGroupVolume(AudioGroup group, float volume);
float groupVolume(AudioGroup group);
// Lengths of named clips in seconds (unknown clips count as 1 s), kept in the
// current engine's asset registry.
void RegisterClipLength(const std::string& clip, double seconds);
double ClipLength(std::string_view clip);
// Unscaled seconds of audio played so far (stands still during the global pause).
double clock();
}  // namespace Audio

class Engine;
// The engine's own step of the frame: advances the audio clock by the frame's
// unscaled time unless the global pause holds it.
void AdvanceAudioClock(Engine& e, float unscaledDt);

}  // namespace flume
