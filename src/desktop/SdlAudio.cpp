/*
 * Plays the sound sources through SDL_mixer channels, turning each clip's mono floats into a chunk
 * in the device's format. After Open, StartPreparing has clips made ahead of need, by a worker
 * thread or, under Emscripten, one per Pump; Chunk collects them or makes them on the spot.
 * Looping sources whose clip or device is not ready sit in waiting_ until Pump starts them, so
 * Pump has to be called regularly. The worker shares only the Preparation with the caller's side,
 * under its mutex; chunks and channel tables are not touched by it.
 */
#include "desktop/SdlAudio.h"

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

namespace flume {

namespace {
constexpr int kChannels = 32;
}

// The worker is joined first because it reads prepAssets_. Channels are halted before their chunks
// are freed, so the mixer is not left playing from freed memory.
SdlAudio::~SdlAudio() {
  StopPreparing();
  if (!open_) return;
  mix_->HaltChannel(-1);
  for (auto& [name, c] : chunks_) mix_->FreeChunk(c);
  mix_->CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::Open() {
  std::string why;
  mix_ = mixer::Load(&why);
  if (!mix_) {
    Diagnostic("no audio (" + why + "); the game plays on silently");
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Diagnostic(std::string("no audio (") + SDL_GetError() + "); the game plays on silently");
    return false;
  }
  if (mix_->OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    Diagnostic(std::string("no audio device (") + SDL_GetError() + "); the game plays on silently");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // The device may run at other settings than those requested, so clips are made and converted to
  // what it reports.
  int freq = 0, ch = 0;
  Uint16 fmt = 0;
  mix_->QuerySpec(&freq, &fmt, &ch);
  rate_ = freq;
  format_ = fmt;
  channels_ = ch;
  mix_->AllocateChannels(kChannels);
  // These four tables are indexed by mixer channel and must keep the same length; ChannelFor grows
  // them together.
  channelOwner_.assign(kChannels, nullptr);
  sourcePaused_.assign(kChannels, false);
  channelVolume_.assign(kChannels, 1.0f);
  channelGroup_.assign(kChannels, AudioGroup::Effects);
  open_ = true;
  return true;
}

void SdlAudio::StartPreparing(const AssetRegistry& assets) {
  // Needs an open device, since clips are made at its rate; a second call does nothing.
  if (!open_ || prep_) return;
  prep_ = std::make_shared<Preparation>();
  // The worker reads this copy of the registry, not the caller's. The thread holds a bare pointer
  // to it, so it must outlive the thread.
  prepAssets_ = std::make_unique<AssetRegistry>(assets);
  for (const std::string& clip : assets.SoundNames())
    if (!chunks_.count(clip)) prep_->queue.push_back(clip);
#ifndef __EMSCRIPTEN__
  worker_ = std::thread([prep = prep_, source = prepAssets_.get(), rate = rate_] {
    // Behind the frames: where there is one core, the game's frames come first.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
    std::unique_lock lock(prep->mutex);
    while (!prep->stop && !prep->queue.empty()) {
      const std::string clip = prep->queue.front();
      prep->queue.pop_front();
      prep->making = clip;
      // The lock is released while the samples are made, so that TakeMade can look at the queue or
      // take another clip meanwhile.
      lock.unlock();
      std::vector<float> samples = source->Sound(clip, rate);
      lock.lock();
      // The clip enters made and leaves making under one lock, so a waiter that wakes finds it in
      // made.
      prep->made[clip] = std::move(samples);
      prep->making.clear();
      prep->madeOne.notify_all();
    }
  });
#endif
}

// The lock must be released before the join, because the worker needs it to store its last clip
// and see stop. A clip already being made is finished first, so this can block for that long.
void SdlAudio::StopPreparing() {
  if (prep_) {
    std::lock_guard lock(prep_->mutex);
    prep_->stop = true;
    prep_->queue.clear();
  }
  if (worker_.joinable()) worker_.join();
}

void SdlAudio::Pump() {
#ifdef __EMSCRIPTEN__
  // No threads in the page: one clip a frame.
  if (prep_ && !prep_->queue.empty()) {
    const std::string clip = prep_->queue.front();
    prep_->queue.pop_front();
    prep_->made[clip] = prepAssets_->Sound(clip, rate_);
  }
#endif
  if (!open_) return;
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    AudioSource& source = *it->first;
    const std::string clip = it->second.clip;
    Mix_Chunk* chunk = Chunk(source.gameObject().engine().assets(), clip, false);
    // No chunk and no entry in chunks_ means pending; a null entry means the clip cannot be
    // played, and the source is dropped from waiting_ without a start.
    if (!chunk && !chunks_.count(clip)) {  // still being made
      ++it;
      continue;
    }
    // Copied out before the erase, which destroys the entry.
    const bool paused = it->second.paused;
    it = waiting_.erase(it);
    if (chunk) Start(source, chunk, paused);
  }
}

// Returns the samples if the worker has made them. An empty result with *pending set means try
// again later; with it clear, the caller must make the clip itself. With wait set, a clip in the
// making is waited for, while one still queued is taken off the queue so that it is not made
// twice.
std::optional<std::vector<float>> SdlAudio::TakeMade(const std::string& clip, bool wait, bool* pending) {
  *pending = false;
  if (!prep_) return std::nullopt;
  std::unique_lock lock(prep_->mutex);
  for (;;) {
    if (auto it = prep_->made.find(clip); it != prep_->made.end()) {
      std::vector<float> samples = std::move(it->second);
      prep_->made.erase(it);
      return samples;
    }
    if (prep_->making == clip) {
      *pending = true;
      if (!wait) return std::nullopt;
      prep_->madeOne.wait(lock);
      continue;
    }
    auto queued = std::find(prep_->queue.begin(), prep_->queue.end(), clip);
    if (queued == prep_->queue.end()) return std::nullopt;
    if (!wait) {
      *pending = true;
      return std::nullopt;
    }
    prep_->queue.erase(queued);  // wanted now: made by the caller instead
    return std::nullopt;
  }
}

Mix_Chunk* SdlAudio::Chunk(const AssetRegistry& assets, const std::string& clip, bool wait) {
  if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
  bool pending = false;
  std::optional<std::vector<float>> mono = TakeMade(clip, wait, &pending);
  if (!mono && pending) return nullptr;
  if (!mono) mono = assets.Sound(clip, rate_);
  return MakeChunk(clip, *mono);
}

// Caches the outcome under the clip's name, failures included: the null entry stops repeated
// attempts and tells callers that the clip is not merely pending.
Mix_Chunk* SdlAudio::MakeChunk(const std::string& clip, const std::vector<float>& mono) {
  if (mono.empty()) {
    if (!warnedUnknown_) Diagnostic("unknown sound clip \"" + clip + "\"; it stays silent");
    warnedUnknown_ = true;
    chunks_[clip] = nullptr;
    return nullptr;
  }
  // Convert the mono floats to the device's format through SDL's converter.
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, 1, rate_, format_, static_cast<Uint8>(channels_), rate_) < 0) {
    chunks_[clip] = nullptr;
    return nullptr;
  }
  const size_t bytes = mono.size() * sizeof(float);
  // SDL converts in place, so the buffer needs len_mult times the input size for the intermediate
  // steps. For instance, 1000 mono floats take 4000 bytes; with a len_mult of 2 the buffer is
  // 8000, and 16-bit stereo at the same rate ends up using 4000.
  std::vector<uint8_t> buf(bytes * static_cast<size_t>(std::max(cvt.len_mult, 1)));
  std::memcpy(buf.data(), mono.data(), bytes);
  cvt.buf = buf.data();
  cvt.len = static_cast<int>(bytes);
  if (cvt.needed) SDL_ConvertAudio(&cvt);
  buf.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
  // The chunk points into buf without copying it. Moving the vector into buffers_ keeps its
  // storage at the same address, and it must stay there as long as the chunk is in use.
  Mix_Chunk* chunk = mix_->QuickLoadRaw(buf.data(), static_cast<Uint32>(buf.size()));
  buffers_.push_back(std::move(buf));
  chunks_[clip] = chunk;
  return chunk;
}

void SdlAudio::Start(AudioSource& source, Mix_Chunk* chunk, bool pausedBySource) {
  const int c = ChannelFor(source);
  if (c < 0) return;
  mix_->HaltChannel(c);
  SetChannelVolume(c, source.volume, source.group);
  mix_->PlayChannelTimed(c, chunk, source.loop ? -1 : 0, -1);
  sourcePaused_[c] = pausedBySource;
  // Pausing comes after the play call, since starting a channel clears its paused state.
  if (paused_ || pausedBySource) mix_->Pause(c);
}

void SdlAudio::SetChannelVolume(int channel, float volume, AudioGroup group) {
  const auto c = static_cast<size_t>(channel);
  // The source's own volume is stored without the group's factor, so SetGroupVolume can apply a
  // new factor without compounding the old one.
  channelVolume_[c] = volume;
  channelGroup_[c] = group;
  mix_->Volume(channel, Volume(volume * groupVolumes_[static_cast<size_t>(group)]));
}

void SdlAudio::SetGroupVolume(AudioGroup group, float volume) {
  groupVolumes_[static_cast<size_t>(group)] = volume;
  if (!open_) return;
  for (size_t c = 0; c < channelGroup_.size(); ++c)
    if (channelGroup_[c] == group) mix_->Volume(static_cast<int>(c), Volume(channelVolume_[c] * volume));
}

// Maps 0..1 to the mixer's 0..128, rounding to nearest: 0.7 gives 89.6, plus 0.5 is 90.1, cut to
// 90. The clamp also keeps out negative values, which the mixer takes as a query.
int SdlAudio::Volume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

// A source keeps its channel until it is destroyed, even while silent. One-shots hold no channel,
// which is why Playing is checked as well as the owner.
int SdlAudio::ChannelFor(AudioSource& source) {
  if (auto it = sourceChannels_.find(&source); it != sourceChannels_.end()) return it->second;
  // A channel of its own: one no other source holds and that is not playing.
  for (int c = 0; c < static_cast<int>(channelOwner_.size()); ++c) {
    if (!channelOwner_[c] && !mix_->Playing(c)) {
      channelOwner_[c] = &source;
      sourceChannels_[&source] = c;
      return c;
    }
  }
  // All taken: grow the mixer's channels.
  const int c = static_cast<int>(channelOwner_.size());
  // Doubling from 32 gives 64 channels, and the first new one, index 32, goes to this source.
  mix_->AllocateChannels(c * 2);
  channelOwner_.resize(static_cast<size_t>(c) * 2, nullptr);
  sourcePaused_.resize(channelOwner_.size(), false);
  channelVolume_.resize(channelOwner_.size(), 1.0f);
  channelGroup_.resize(channelOwner_.size(), AudioGroup::Effects);
  channelOwner_[c] = &source;
  sourceChannels_[&source] = c;
  return c;
}

void SdlAudio::OnSourceOp(AudioSource& source, SoundOp op, const std::string& clip) {
  // A looping source still waiting for its clip or the device.
  if (auto w = waiting_.find(&source); w != waiting_.end()) {
    if (op == SoundOp::Play || op == SoundOp::Stop) waiting_.erase(w);
    else if (op == SoundOp::Pause) w->second.paused = true;
    else if (op == SoundOp::UnPause) w->second.paused = false;
  }
  if (!open_) {
    // Without a device only looping sounds are remembered, for Pump to start once Open succeeds;
    // other sounds are dropped.
    if (op == SoundOp::Play && source.loop) waiting_[&source] = {clip};
    return;
  }
  switch (op) {
    case SoundOp::Play: {
      // A looping clip (a tune) is not worth a stall: it starts when it is made.
      Mix_Chunk* chunk = Chunk(source.gameObject().engine().assets(), clip, /*wait=*/!source.loop);
      if (!chunk && !chunks_.count(clip)) {
        waiting_[&source] = {clip};
        return;
      }
      const int c = ChannelFor(source);
      if (!chunk || c < 0) return;
      Start(source, chunk, false);
      break;
    }
    case SoundOp::Stop:
      if (auto it = sourceChannels_.find(&source); it != sourceChannels_.end()) mix_->HaltChannel(it->second);
      break;
    case SoundOp::Pause:
      if (auto it = sourceChannels_.find(&source); it != sourceChannels_.end()) {
        mix_->Pause(it->second);
        sourcePaused_[it->second] = true;
      }
      break;
    case SoundOp::UnPause:
      if (auto it = sourceChannels_.find(&source); it != sourceChannels_.end()) {
        sourcePaused_[it->second] = false;
        // Under the global pause only the flag is cleared; SetGlobalPause(false) then resumes the
        // channel.
        if (!paused_) mix_->Resume(it->second);
      }
      break;
    case SoundOp::SetVolume:
      if (auto it = sourceChannels_.find(&source); it != sourceChannels_.end())
        SetChannelVolume(it->second, source.volume, source.group);
      break;
    case SoundOp::PlayOneShot: {
      Mix_Chunk* chunk = Chunk(source.gameObject().engine().assets(), clip, /*wait=*/true);
      if (!chunk || paused_) return;  // the global pause holds one-shots too
      // Any channel that nobody holds and that is free.
      for (int c = 0; c < static_cast<int>(channelOwner_.size()); ++c) {
        // One-shots never grow the mixer: if every channel is held or playing, this one is not
        // heard.
        if (channelOwner_[c] || mix_->Playing(c)) continue;
        SetChannelVolume(c, source.volume, source.group);
        mix_->PlayChannelTimed(c, chunk, 0, -1);
        break;
      }
      break;
    }
  }
}

// Both maps are keyed by the source's address, so its entries must go before the object does; Pump
// would otherwise dereference a dead source.
void SdlAudio::OnSourceDestroyed(AudioSource& source) {
  waiting_.erase(&source);
  auto it = sourceChannels_.find(&source);
  if (it == sourceChannels_.end()) return;
  if (open_) mix_->HaltChannel(it->second);
  channelOwner_[it->second] = nullptr;
  sourcePaused_[it->second] = false;
  sourceChannels_.erase(it);
}

void SdlAudio::SetGlobalPause(bool paused) {
  paused_ = paused;
  if (!open_) return;
  if (paused) {
    mix_->Pause(-1);
    return;
  }
  // Sources that were paused on their own stay paused.
  for (int c = 0; c < static_cast<int>(channelOwner_.size()); ++c)
    if (!sourcePaused_[c]) mix_->Resume(c);
}

}  // namespace flume
