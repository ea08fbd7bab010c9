#pragma once
// Makes a button wiggle: every so often a burst of three quick left-right
// rocks, the button swelling slightly during the burst.

#include "platform/Api.h"

namespace flume {

class ButtonAnimationScript : public Script {
 public:
  float delay = 0;   // before the first burst, and from the last rock's start to the next burst
  int animCount = 3; // rocks left in the current burst; 3: a burst is about to begin

  std::string TypeName() const override { return "ButtonAnimationScript"; }
  void Start() override;

  Sequence ButtonAnimation(float _delay);
};

}  // namespace flume
