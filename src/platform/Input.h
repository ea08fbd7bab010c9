#pragma once
// Per-frame input: the touches (first finger first) with their phases and
// positions in screen pixels (y grows upwards) and the keys that went down.

#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace flume {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position{0};
  TouchPhase phase = TouchPhase::Began;
};

// What a front end (window, headless script) feeds in before a frame.
struct InputFrame {
  std::vector<Touch> touches;
  std::vector<std::string> keysDown;  // "a", "d", "s", "p", "escape", ...
  Vec2 screenSize{1080, 1920};        // pixels, for mapping touches onto the UI canvas
  // The player cannot see the game (its window lost the focus or is minimised):
  // a run that can be paused is paused.
  bool unattended = false;
};

namespace Input {
int touchCount();
Touch GetTouch(int index);
bool GetKeyDown(std::string_view key);
Vec2 screenSize();
// A key that has done its work this frame (the back key that closed a panel):
// whatever reads the keys later in the frame no longer sees it go down.
void UseKey(std::string_view key);
}  // namespace Input

}  // namespace flume
