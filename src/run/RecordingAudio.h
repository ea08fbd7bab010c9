#pragma once
// The audio backend of headless runs: nothing is audible; every operation is
// counted and the latest ones are kept for inspection.

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/Audio.h"

namespace flume {

class RecordingAudio : public AudioBackend {
 public:
  struct Record {
    std::string object;  // path of the source's object
    std::string clip;
    SoundOp op;
  };
  static constexpr size_t kKept = 4096;  // a soak run must not grow without bound

  void OnSourceOp(AudioSource& source, SoundOp op, const std::string& clip) override;
  void OnSourceDestroyed(AudioSource& source) override;
  void SetGlobalPause(bool paused) override;
  void SetGroupVolume(AudioGroup group, float volume) override;

  const std::deque<Record>& records() const { return records_; }  // the latest kKept
  uint64_t count(SoundOp op) const { return counts_[static_cast<size_t>(op)]; }
  uint64_t total() const { return total_; }
  uint64_t destroyedSources() const { return destroyed_; }
  bool globalPaused() const { return paused_; }
  // The last volume the engine gave a group (1 until it gives one).
  float groupVolume(AudioGroup group) const { return groupVolumes_[static_cast<size_t>(group)]; }

 private:
  std::deque<Record> records_;
  std::array<uint64_t, 6> counts_{};
  uint64_t total_ = 0;
  uint64_t destroyed_ = 0;
  bool paused_ = false;
  std::array<float, kAudioGroupCount> groupVolumes_{1, 1};
};

}  // namespace flume
