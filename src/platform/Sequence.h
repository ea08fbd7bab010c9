#pragma once
// Timed sequences: C++20 coroutines that wait in seconds of game time.
//
//   Sequence StartGame(float delay) {
//     co_await Wait(delay);
//     ...
//   }
//   handle = StartSequence(StartGame(4));
//
// A sequence runs at once up to its first wait. Wait(s) ends in the first
// frame whose game clock has reached start + s; Wait(0) resumes in the next
// frame whatever the time scale. Sequences stop with their script's object.

#include <coroutine>
#include <exception>
#include <memory>

namespace flume {

class Script;

struct SequenceState {
  std::coroutine_handle<> handle;
  Script* owner = nullptr;
  double wakeAt = 0;         // game clock at which the wait ends
  uint64_t wakeFrame = 0;    // for Wait(0): the frame from which it may resume
  bool zeroWait = false;
  bool running = false;      // inside resume() right now
  bool finished = false;
  bool stopped = false;
  std::exception_ptr error;  // an exception thrown by the sequence body
  ~SequenceState();
};

class Sequence {
 public:
  struct promise_type {
    std::shared_ptr<SequenceState> state = std::make_shared<SequenceState>();
    Sequence get_return_object() {
      state->handle = std::coroutine_handle<promise_type>::from_promise(*this);
      return Sequence(state);
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept {
      state->finished = true;
      return {};
    }
    void return_void() {}
    void unhandled_exception() { state->error = std::current_exception(); }
  };

  Sequence() = default;
  explicit Sequence(std::shared_ptr<SequenceState> s) : state_(std::move(s)) {}
  Sequence(Sequence&&) = default;
  Sequence& operator=(Sequence&&) = default;
  ~Sequence();  // a sequence that was never started is destroyed unstarted
  std::shared_ptr<SequenceState> release() { return std::move(state_); }

 private:
  std::shared_ptr<SequenceState> state_;
};

// Handle through which a started sequence can be stopped.
class SequenceHandle {
 public:
  SequenceHandle() = default;
  explicit SequenceHandle(std::weak_ptr<SequenceState> s) : state_(std::move(s)) {}
  bool running() const;
  void Stop();

 private:
  std::weak_ptr<SequenceState> state_;
};

struct WaitAwaiter {
  double seconds;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    Arm(*h.promise().state);
  }
  void await_resume() const noexcept {}
  void Arm(SequenceState& s) const;
};

// Wait seconds of game time (scaled).
inline WaitAwaiter Wait(double seconds) { return WaitAwaiter{seconds}; }

}  // namespace flume
