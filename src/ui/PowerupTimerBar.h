#pragma once
// The on-screen timer of a power-up: a bar that empties by itself over the
// power-up's duration once its element is shown. Showing the element again
// starts it over from full. It runs on game time, so it stands still while
// the game is paused, just like the power-up it measures.

#include "platform/Script.h"

namespace flume {

class PowerupTimerBar : public Script {
 public:
  float duration = 6;    // seconds of game time from full to empty
  Ref<GameObject> fill;  // the bar's fill (a UIRect, usually with an Image), emptied towards its left end
  float blinkTime = 1;   // the fill blinks during the last seconds

  void OnEnable() override;
  void Update() override;

  // Fraction of the bar still filled, 1 when shown, 0 once the time is up.
  float fraction() const;

 private:
  void Apply();
  float elapsed_ = 0;
  bool measured_ = false;
  float fullWidth_ = 0;
  float leftX_ = 0;
  float baseAlpha_ = 1;
};

}  // namespace flume
