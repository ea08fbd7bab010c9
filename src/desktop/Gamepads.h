#pragma once
// Gamepads through SDL's game-controller API, plugged in and out while the
// game runs. Each one speaks the keyboard's navigation keys: the D-pad and the
// left stick are the arrows, A is Return, B is the back key (Escape) and
// Start is the pause key. A stick counts as pushed beyond half its travel
// and must come back near the centre before it pushes again, so that one
// lean of the stick is one key.

#include <SDL.h>

#include <map>
#include <string>
#include <vector>

namespace flume {

class Gamepads {
 public:
  Gamepads() = default;
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // Starts SDL's game-controller subsystem; false (with SDL's reason) when it
  // cannot, and the game goes on without gamepads. A window that never has
  // the focus (offscreen) takes the gamepads' events anyway; a real window
  // only while it has the focus.
  bool Start(bool withoutFocus, std::string* error);
  // Takes one SDL event; appends the keys it stands for. True when it was a gamepad's.
  bool Handle(const SDL_Event& e, std::vector<std::string>& keys);
  size_t connected() const { return pads_.size(); }

  static constexpr Sint16 kPushAt = 16384;   // half the stick's travel
  static constexpr Sint16 kCentreAt = 8000;  // back near the centre

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    int stickX = 0, stickY = 0;  // -1, 0, 1: the direction the stick last pushed
  };
  std::map<SDL_JoystickID, Pad> pads_;
  bool started_ = false;
};

}  // namespace flume
