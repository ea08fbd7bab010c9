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

  const std::deque<Record>& records() const { return records_; }  // the latest kKept
  uint64_t count(SoundOp op) const { return counts_[static_cast<size_t>(op)]; }
  uint64_t total() const { return total_; }
  uint64_t destroyedSources() const { return destroyed_; }
  bool globalPaused() const { return paused_; }

 private:
  std::deque<Record> records_;
  std::array<uint64_t, 6> counts_{};
  uint64_t total_ = 0;
  uint64_t destroyed_ = 0;
  bool paused_ = false;
};

}  // namespace flume
