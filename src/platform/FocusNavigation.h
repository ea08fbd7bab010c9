#pragma once
// Keys and gamepads on the UI, for front ends that have them (a desktop
// window, a browser). One focus moves among the buttons the pointer could
// reach now, which are those of the topmost screen or dialog, in reading
// order; Return or Space taps the focused button as the pointer would; the
// back key taps the reachable Back button; the pause key, and a window the
// player has left, tap the reachable Pause button. In a run the Left, Right
// and Down arrows also lean like "a", "d" and "s".
//
// A dialog's closing gives the focus back to the button that had it when the
// dialog came over it.
//
// The focus shows only once a navigation key is used and hides again when
// the pointer goes down, so a mouse player never sees it.

#include <string_view>
#include <vector>

#include "platform/Ref.h"

namespace flume {

class Button;
class Engine;
struct InputFrame;

// The key names the navigation listens to; a front end maps its gamepad onto them.
namespace NavKeys {
inline constexpr std::string_view kUp = "up";
inline constexpr std::string_view kDown = "down";
inline constexpr std::string_view kLeft = "left";
inline constexpr std::string_view kRight = "right";
inline constexpr std::string_view kConfirm = "return";
inline constexpr std::string_view kConfirmSpace = "space";
inline constexpr std::string_view kConfirmKeypad = "keypad enter";
inline constexpr std::string_view kBack = "escape";
inline constexpr std::string_view kPause = "pause";
}  // namespace NavKeys

class FocusNavigator {
 public:
  // Off where there are no keys to move a focus (a phone); front ends with
  // keys switch it on.
  bool enabled = false;

  // Once a frame, after the pointer has reached the buttons and before the
  // scripts run (so they see the lean keys).
  void Route(InputFrame& input);
  // The button with the visible focus, or null.
  Button* focused() const;

 private:
  void Move(std::string_view key, const std::vector<Button*>& order, const std::vector<int>& rows);
  Button* Refocus(const std::vector<Button*>& order);

  Ref<Button> focus_;
  // Buttons a dialog came over while they had the focus, newest last: each gets
  // it back when its dialog goes (the player returns to OPTIONS, not to PLAY).
  std::vector<Ref<Button>> covered_;
  bool visible_ = false;
  Ref<Button> pausedFor_;  // the Pause button tapped while the player is away, once
};

}  // namespace flume
