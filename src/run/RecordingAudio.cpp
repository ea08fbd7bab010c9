/*
 * Counts each sound operation, logs it with its object and clip, and holds the latest pause state
 * and group volumes for later reading.
 */
#include "run/RecordingAudio.h"

namespace flume {

static_assert(static_cast<size_t>(SoundOp::SetVolume) == 5, "one count per sound operation");

void RecordingAudio::OnSourceOp(AudioSource& source, SoundOp op, const std::string& clip) {
  const auto i = static_cast<size_t>(op);
  // An operation outside the counted range still enters the total and the log.
  if (i < counts_.size()) ++counts_[i];
  ++total_;
  records_.push_back(Record{source.gameObject().path(), clip, op});
  if (records_.size() > kKept) records_.pop_front();
}

void RecordingAudio::OnSourceDestroyed(AudioSource&) { ++destroyed_; }

void RecordingAudio::SetGlobalPause(bool paused) { paused_ = paused; }

void RecordingAudio::SetGroupVolume(AudioGroup group, float volume) {
  groupVolumes_[static_cast<size_t>(group)] = volume;
}

}  // namespace flume
