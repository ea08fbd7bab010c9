/*
 * Keeps the play state of sound sources, passes their operations to the backend and the trace, and
 * does the same for the global pause. No samples are handled here: whether a clip is still
 * sounding is worked out from the audio clock and the registered clip length. That clock stands
 * still during the global pause, so a source's elapsed time does too.
 */
#include "platform/Audio.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Trace.h"

namespace flume {

const char* SoundOpName(SoundOp op) {
  switch (op) {
    case SoundOp::Play: return "play";
    case SoundOp::Stop: return "stop";
    case SoundOp::Pause: return "pause";
    case SoundOp::UnPause: return "unpause";
    case SoundOp::PlayOneShot: return "oneshot";
    case SoundOp::SetVolume: return "volume";
  }
  return "?";
}

const char* AudioGroupName(AudioGroup group) { return group == AudioGroup::Music ? "music" : "effects"; }

void AdvanceAudioClock(Engine& e, float unscaledDt) {
  if (!e.audioPaused()) e.audioClock() += unscaledDt;
}

void AudioSource::Report(SoundOp op, const std::string& clipName) {
  Engine& e = gameObject().engine();
  if (auto* b = e.audioBackend()) b->OnSourceOp(*this, op, clipName);
  if (auto* t = e.trace())
    t->Emit("sound", {{"object", gameObject().path()}, {"clip", clipName}, {"op", SoundOpName(op)}});
}

void AudioSource::Play() {
  playing_ = true;
  paused_ = false;
  playedFor_ = 0;
  startedAt_ = gameObject().engine().audioClock();
  Report(SoundOp::Play, clip);
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  Report(SoundOp::Stop, clip);
}

void AudioSource::Pause() {
  if (playing_ && !paused_) {
    // Banks the time since the last start, because UnPause moves startedAt_ to now. Started at 2,
    // paused at 5 and resumed at 9, a source has played 3 + 1 = 4 seconds at clock 10.
    playedFor_ += gameObject().engine().audioClock() - startedAt_;
    paused_ = true;
  }
  // Reported even when the state did not change, so a backend can receive a pause for a source
  // that is not playing.
  Report(SoundOp::Pause, clip);
}

void AudioSource::UnPause() {
  if (playing_ && paused_) {
    paused_ = false;
    startedAt_ = gameObject().engine().audioClock();
  }
  Report(SoundOp::UnPause, clip);
}

void AudioSource::PlayOneShot(const std::string& oneShotClip, float volumeScale) {
  (void)volumeScale;
  Report(SoundOp::PlayOneShot, oneShotClip);
}

void AudioSource::SetVolume(float v) {
  volume = v;
  Report(SoundOp::SetVolume, clip);
}

bool AudioSource::isPlaying() const {
  if (!playing_) return false;
  // A paused source still counts as playing. Nothing clears playing_ when a clip runs out; the
  // comparison below finds the end.
  if (loop || paused_) return true;
  double played = playedFor_ + (gameObject().engine().audioClock() - startedAt_);
  return played < gameObject().engine().assets().ClipLength(clip);
}

void AudioSource::Awake() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  // A source on an inactive object falls silent, as it would on a phone.
  if (playing_) {
    // Bypasses Stop, so the backend is told but no trace event is emitted.
    playing_ = false;
    if (auto* b = gameObject().engine().audioBackend()) b->OnSourceOp(*this, SoundOp::Stop, clip);
  }
}

void AudioSource::OnDestroy() {
  if (auto* b = gameObject().engine().audioBackend()) b->OnSourceDestroyed(*this);
}

namespace Audio {
void SetPaused(bool paused) {
  Engine& e = Engine::Current();
  if (e.audioPaused() == paused) return;
  e.SetAudioPaused(paused);
  if (auto* b = e.audioBackend()) b->SetGlobalPause(paused);
  TraceEvent("sound", {{"object", ""}, {"clip", ""}, {"op", paused ? "globalpause" : "globalresume"}});
}
bool paused() { return Engine::Current().audioPaused(); }
void SetGroupVolume(AudioGroup group, float volume) {
  Engine& e = Engine::Current();
  // Clamped before the comparison, so asking for 1.5 when the group is at 1 changes nothing.
  volume = std::clamp(volume, 0.0f, 1.0f);
  if (e.audioGroupVolume(group) == volume) return;
  e.SetAudioGroupVolume(group, volume);
  if (auto* b = e.audioBackend()) b->SetGroupVolume(group, volume);
}
float groupVolume(AudioGroup group) { return Engine::Current().audioGroupVolume(group); }
void RegisterClipLength(const std::string& clip, double seconds) {
  Engine::Current().assets().SetClipLength(clip, seconds);
}
double ClipLength(std::string_view clip) { return Engine::Current().assets().ClipLength(clip); }
double clock() { return Engine::Current().audioClock(); }
}  // namespace Audio

}  // namespace flume
