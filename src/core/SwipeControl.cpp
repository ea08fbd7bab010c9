#include "core/SwipeControl.h"

namespace flume {

Swipe SwipeControl::Classify(Vec2 v) {
  const bool narrowX = -0.5f < v.x && v.x < 0.5f;
  const bool narrowY = -0.5f < v.y && v.y < 0.5f;
  if (v.y > 0 && narrowX) return Swipe::Up;
  if (v.y < 0 && narrowX) return Swipe::Down;
  if (v.x < 0 && narrowY) return Swipe::Left;
  if (v.x > 0 && narrowY) return Swipe::Right;
  return Swipe::None;
}

void SwipeControl::Update() {
  if (Input::touchCount() == 0) {
    swipeDirection = Swipe::None;
    return;
  }
  const Touch t = Input::GetTouch(0);
  switch (t.phase) {
    case TouchPhase::Began:
      firstPressPos = t.position;
      break;
    case TouchPhase::Moved: {
      secondPressPos = t.position;
      currentSwipe = secondPressPos - firstPressPos;
      const float length = glm::length(currentSwipe);
      // Only a held swipe must keep its distance; the first movement after a
      // touch-down is classified however short it is.
      if (length < minSwipeLength && !didSwipeEnd) {
        swipeDirection = Swipe::None;
        return;
      }
      currentSwipe = length > 1e-5f ? currentSwipe / length : Vec2(0);
      const Swipe d = Classify(currentSwipe);
      if (d == Swipe::None) break;
      didSwipeEnd = false;
      swipeDirection = d;
      switch (d) {
        case Swipe::Up: Debug::Log("Swiped UP"); break;
        case Swipe::Down: Debug::Log("Swiped DOWN"); break;
        case Swipe::Left: Debug::Log("Swiped LEFT"); break;
        case Swipe::Right: Debug::Log("Swiped RIGHT"); break;
        case Swipe::None: break;
      }
      break;
    }
    case TouchPhase::Ended:
      // The direction stays published for this last frame of the finger.
      didSwipeEnd = true;
      break;
    case TouchPhase::Stationary:
    case TouchPhase::Canceled:
      break;
  }
}

}  // namespace flume
