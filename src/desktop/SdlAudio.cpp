#include "desktop/SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

namespace flume {

namespace {
constexpr int kChannels = 32;
}

SdlAudio::~SdlAudio() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& [name, c] : chunks_) Mix_FreeChunk(c);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Diagnostic(std::string("no audio (") + SDL_GetError() + "); the game plays on silently");
    return false;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    Diagnostic(std::string("no audio device (") + Mix_GetError() + "); the game plays on silently");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  int freq = 0, ch = 0;
  Uint16 fmt = 0;
  Mix_QuerySpec(&freq, &fmt, &ch);
  rate_ = freq;
  format_ = fmt;
  channels_ = ch;
  Mix_AllocateChannels(kChannels);
  channelOwner_.assign(kChannels, nullptr);
  sourcePaused_.assign(kChannels, false);
  channelVolume_.assign(kChannels, 1.0f);
  channelGroup_.assign(kChannels, AudioGroup::Effects);
  open_ = true;
  return true;
}

void SdlAudio::Preload(const AssetRegistry& assets) {
  if (!open_) return;
  for (const std::string& clip : assets.SoundNames()) Chunk(assets, clip);
}

Mix_Chunk* SdlAudio::Chunk(const AssetRegistry& assets, const std::string& clip) {
  if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
  std::vector<float> mono = assets.Sound(clip, rate_);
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
  std::vector<uint8_t> buf(bytes * static_cast<size_t>(std::max(cvt.len_mult, 1)));
  std::memcpy(buf.data(), mono.data(), bytes);
  cvt.buf = buf.data();
  cvt.len = static_cast<int>(bytes);
  if (cvt.needed) SDL_ConvertAudio(&cvt);
  buf.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
  Mix_Chunk* chunk = Mix_QuickLoad_RAW(buf.data(), static_cast<Uint32>(buf.size()));
  buffers_.push_back(std::move(buf));
  chunks_[clip] = chunk;
  return chunk;
}

void SdlAudio::SetChannelVolume(int channel, float volume, AudioGroup group) {
  const auto c = static_cast<size_t>(channel);
  channelVolume_[c] = volume;
  channelGroup_[c] = group;
  Mix_Volume(channel, Volume(volume * groupVolumes_[static_cast<size_t>(group)]));
}

void SdlAudio::SetGroupVolume(AudioGroup group, float volume) {
  groupVolumes_[static_cast<size_t>(group)] = volume;
  if (!open_) return;
  for (size_t c = 0; c < channelGroup_.size(); ++c)
    if (channelGroup_[c] == group) Mix_Volume(static_cast<int>(c), Volume(channelVolume_[c] * volume));
}

int SdlAudio::Volume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

int SdlAudio::ChannelFor(AudioSource& source) {
  if (auto it = sourceChannels_.find(&source); it != sourceChannels_.end()) return it->second;
  // A channel of its own: one no other source holds and that is not playing.
  for (int c = 0; c < static_cast<int>(channelOwner_.size()); ++c) {
    if (!channelOwner_[c] && !Mix_Playing(c)) {
      channelOwner_[c] = &source;
      sourceChannels_[&source] = c;
      return c;
    }
  }
  // All taken: grow the mixer's channels.
  const int c = static_cast<int>(channelOwner_.size());
  Mix_AllocateChannels(c * 2);
  channelOwner_.resize(static_cast<size_t>(c) * 2, nullptr);
  sourcePaused_.resize(channelOwner_.size(), false);
  channelVolume_.resize(channelOwner_.size(), 1.0f);
  channelGroup_.resize(channelOwner_.size(), AudioGroup::Effects);
  channelOwner_[c] = &source;
  sourceChannels_[&source] = c;
  return c;
}

void SdlAudio::OnSourceOp(AudioSource& source, SoundOp op, const std::string& clip) {
  if (!open_) return;
  switch (op) {
    case SoundOp::Play: {
      Mix_Chunk* chunk = Chunk(source.gameObject().engine().assets(), clip);
      const int c = ChannelFor(source);
      if (!chunk || c < 0) return;
      Mix_HaltChannel(c);
      SetChannelVolume(c, source.volume, source.group);
      Mix_PlayChannel(c, chunk, source.loop ? -1 : 0);
      sourcePaused_[c] = false;
      if (paused_) Mix_Pause(c);
      break;
    }
    case SoundOp::Stop:
      if (auto it = sourceChannels_.find(&source); it != sourceChannels_.end()) Mix_HaltChannel(it->second);
      break;
    case SoundOp::Pause:
      if (auto it = sourceChannels_.find(&source); it != sourceChannels_.end()) {
        Mix_Pause(it->second);
        sourcePaused_[it->second] = true;
      }
      break;
    case SoundOp::UnPause:
      if (auto it = sourceChannels_.find(&source); it != sourceChannels_.end()) {
        sourcePaused_[it->second] = false;
        if (!paused_) Mix_Resume(it->second);
      }
      break;
    case SoundOp::SetVolume:
      if (auto it = sourceChannels_.find(&source); it != sourceChannels_.end())
        SetChannelVolume(it->second, source.volume, source.group);
      break;
    case SoundOp::PlayOneShot: {
      Mix_Chunk* chunk = Chunk(source.gameObject().engine().assets(), clip);
      if (!chunk || paused_) return;  // the global pause holds one-shots too
      // Any channel that nobody holds and that is free.
      for (int c = 0; c < static_cast<int>(channelOwner_.size()); ++c) {
        if (channelOwner_[c] || Mix_Playing(c)) continue;
        SetChannelVolume(c, source.volume, source.group);
        Mix_PlayChannel(c, chunk, 0);
        break;
      }
      break;
    }
  }
}

void SdlAudio::OnSourceDestroyed(AudioSource& source) {
  auto it = sourceChannels_.find(&source);
  if (it == sourceChannels_.end()) return;
  if (open_) Mix_HaltChannel(it->second);
  channelOwner_[it->second] = nullptr;
  sourcePaused_[it->second] = false;
  sourceChannels_.erase(it);
}

void SdlAudio::SetGlobalPause(bool paused) {
  paused_ = paused;
  if (!open_) return;
  if (paused) {
    Mix_Pause(-1);
    return;
  }
  // Sources that were paused on their own stay paused.
  for (int c = 0; c < static_cast<int>(channelOwner_.size()); ++c)
    if (!sourcePaused_[c]) Mix_Resume(c);
}

}  // namespace flume
