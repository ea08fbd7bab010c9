#pragma once
// SDL events to the engine's per-frame input. The left mouse button is the
// first finger; touch screens come through SDL's finger events (SDL's own
// mouse/touch emulation is switched off so that nothing arrives twice). Each
// finger reports one phase a frame: a press and release within one frame
// read as began, then ended in the next frame, so that a quick click still
// reaches the buttons. Keys go down as "a", "d", "s", "p" (any letter or
// digit by its name) and Escape or the back button as "escape"; F11 is kept
// by the window for fullscreen. A window without the focus, or minimised,
// marks its frames unattended (the run pauses).

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/Input.h"

namespace flume {

class DesktopInput {
 public:
  // Window size in SDL's window coordinates and the drawable's in pixels
  // (they differ on high-density screens).
  void SetSizes(int windowW, int windowH, int drawableW, int drawableH);
  // Takes one SDL event; true when it was input.
  bool Handle(const SDL_Event& e);
  // This frame's input; call once a frame.
  InputFrame NextFrame();
  bool TakeFullscreenToggle();
  // Keys from elsewhere (a gamepad), in the engine's names.
  void AddKeys(std::vector<std::string> keys);
  bool unattended() const { return !hasFocus_ || minimised_; }

  // The engine's name for a key, or empty for keys the game does not see.
  static std::string KeyName(SDL_Keycode key);

 private:
  struct Pending {
    TouchPhase phase;
    Vec2 pos;
  };
  struct Finger {
    int64_t sdlId;  // -1: the mouse
    int id;
    Vec2 pos{0};
    bool moved = false;
    bool lifted = false;  // ended is queued
    std::deque<Pending> queue;
  };
  Finger* Find(int64_t sdlId);
  void Down(int64_t sdlId, Vec2 pos);
  void Move(int64_t sdlId, Vec2 pos);
  void Up(int64_t sdlId, Vec2 pos, TouchPhase phase);
  Vec2 FromWindow(int x, int y) const;
  Vec2 FromNormalised(float x, float y) const;

  int windowW_ = 1, windowH_ = 1, drawableW_ = 1, drawableH_ = 1;
  std::vector<Finger> fingers_;  // first down first
  std::vector<std::string> keys_;
  int nextId_ = 1;
  bool fullscreenToggle_ = false;
  bool hasFocus_ = true;  // until the window manager says otherwise
  bool minimised_ = false;
};

}  // namespace flume
