#pragma once
// The engine's tween runner (the script-facing calls are in Tween.h).

#include <cstdint>
#include <memory>

#include "platform/Tween.h"

namespace flume {

class TweenEngine {
 public:
  TweenEngine();
  ~TweenEngine();
  uint64_t Start(GameObject& obj, TweenSpec settings);
  // Advances every tween whose object is active in the hierarchy by dt seconds
  // of game time; sends completion messages after the value is set.
  void Advance(float dt);
  bool Running(uint64_t id) const;
  void Cancel(uint64_t id);
  void CancelAll(const GameObject& obj);
  bool IsTweening(const GameObject& obj) const;
  size_t count() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace flume
