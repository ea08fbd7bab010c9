#include "platform/Script.h"

#include "platform/Engine.h"

namespace flume {

// ---- sequences ----

SequenceState::~SequenceState() = default;

Sequence::~Sequence() {
  // Never handed to the engine: destroy the suspended frame.
  if (state_ && state_->handle) {
    auto h = state_->handle;
    state_->handle = nullptr;
    h.destroy();
  }
}

bool SequenceHandle::running() const {
  auto s = state_.lock();
  return s && !s->finished && !s->stopped;
}

void SequenceHandle::Stop() {
  auto s = state_.lock();
  if (!s || s->finished || s->stopped) return;
  s->stopped = true;
  // A sequence that stops itself is cleaned up when it next suspends.
  if (!s->running && s->handle) {
    auto h = s->handle;
    s->handle = nullptr;
    h.destroy();
  }
}

void WaitAwaiter::Arm(SequenceState& s) const {
  Engine& e = Engine::Current();
  if (seconds <= 0) {
    s.zeroWait = true;
    s.wakeFrame = e.time().frameCount + 1;
  } else {
    s.zeroWait = false;
    s.wakeAt = e.time().time + seconds;
  }
}

// ---- scripts ----

Script::~Script() = default;

std::string Script::TypeName() const { return Component::TypeName(); }

const MessageTable& Script::Messages() const {
  static const MessageTable none;
  return none;
}

SequenceHandle Script::StartSequence(Sequence seq) {
  auto state = seq.release();
  if (!state) return {};
  // Compact handles of sequences that have ended.
  std::erase_if(sequences_, [](const std::weak_ptr<SequenceState>& w) {
    auto s = w.lock();
    return !s || s->finished || s->stopped;
  });
  SequenceHandle h{state};
  gameObject().engine().StartSequence(*this, state);
  return h;
}

void Script::StopAllSequences() {
  auto list = std::move(sequences_);
  sequences_.clear();
  for (auto& w : list) SequenceHandle(w).Stop();
}

}  // namespace flume
