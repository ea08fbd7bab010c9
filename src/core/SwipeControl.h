#pragma once
// Turns the first finger into one of four swipe directions and publishes it
// every frame for the rider steering. A direction stays published while the
// finger that made it is down and falls back to None in the first frame
// without a finger. Knows nothing about the run state.

#include <cstdint>
#include <string>

#include "platform/Api.h"

namespace flume {

enum class Swipe : int32_t { None = 0, Up = 1, Down = 2, Left = 3, Right = 4 };

class SwipeControl : public Script {
 public:
  float minSwipeLength = 50;  // pixels a held swipe must keep from its touch-down point
  Vec2 firstPressPos{0};
  Vec2 secondPressPos{0};
  Vec2 currentSwipe{0};
  bool didSwipeEnd = true;  // no direction recognised since the last lift
  inline static Swipe swipeDirection = Swipe::None;

  std::string TypeName() const override { return "SwipeControl"; }
  void Update() override;

  // The direction of a unit swipe vector (y up): within 30 degrees of an
  // axis, bounds strict; None for the diagonals in between.
  static Swipe Classify(Vec2 unitSwipe);
};

}  // namespace flume
