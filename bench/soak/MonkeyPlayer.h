#pragma once
// A player who knows nothing of the game: now and then a key, a swipe in any
// direction, or a tap on any button that is on screen, menus and dialogs
// included. Seeded, so that a finding replays.

#include <cstdint>
#include <random>
#include <vector>

#include "platform/Engine.h"

namespace flume::soak {

class MonkeyPlayer {
 public:
  explicit MonkeyPlayer(uint64_t seed, Vec2 screen) : rng_(seed), screen_(screen) {}

  // The input of the next frame of `dt` seconds; may click a button of
  // `engine` at once.
  InputFrame Next(Engine& engine, float dt) {
    InputFrame in;
    in.screenSize = screen_;
    if (step_ > 0) {  // a swipe under way finishes whatever happens meanwhile
      Touch t;
      t.position = at_ + move_;
      t.phase = step_ == 2 ? TouchPhase::Moved : TouchPhase::Ended;
      in.touches.push_back(t);
      --step_;
      return in;
    }
    // About 1.5 actions a second of run time, whatever the frame time.
    if (std::uniform_real_distribution<float>(0, 1)(rng_) >= kActionsPerSecond * dt) return in;
    const int what = Uniform(0, 9);
    if (what < 4) {
      static const char* const keys[] = {"a", "d", "s", "escape"};
      // Escape (pause, resume, back) less often than the steering keys.
      in.keysDown = {keys[Uniform(0, 12) == 0 ? 3 : Uniform(0, 2)]};
    } else if (what < 7) {
      static const Vec2 directions[] = {Vec2(-1, 0), Vec2(1, 0), Vec2(0, 1), Vec2(0, -1)};
      move_ = directions[Uniform(0, 3)] * static_cast<float>(Uniform(60, 300));
      at_ = screen_ * 0.5f + Vec2(static_cast<float>(Uniform(-200, 200)), static_cast<float>(Uniform(-200, 200)));
      Touch t;
      t.position = at_;
      t.phase = TouchPhase::Began;
      in.touches.push_back(t);
      step_ = 2;
    } else {
      ClickSomeButton(engine);
    }
    return in;
  }

  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  uint64_t clicks() const { return clicks_; }

 private:
  static constexpr float kActionsPerSecond = 1.5f;

  void ClickSomeButton(Engine& engine) {
    buttons_.clear();
    for (GameObject* root : engine.roots()) Collect(*root);
    if (buttons_.empty()) return;
    Ref<Button> b(buttons_[static_cast<size_t>(Uniform(0, static_cast<int>(buttons_.size()) - 1))]);
    ++clicks_;
    b->Click();
  }
  void Collect(GameObject& o) {
    if (!o.activeInHierarchy()) return;
    if (Button* b = o.GetComponent<Button>(); b && b->interactable) buttons_.push_back(b);
    for (GameObject* c : o.children()) Collect(*c);
  }

  std::mt19937_64 rng_;
  Vec2 screen_;
  int step_ = 0;
  Vec2 at_{0}, move_{0};
  std::vector<Button*> buttons_;
  uint64_t clicks_ = 0;
};

}  // namespace flume::soak
