#pragma once
// Draws a coin to the rider under the Magnet: every frame its object moves
// towards the target by at most `speed` world units. The step is per frame,
// not per second, so a following coin keeps moving while game time stands
// still.

#include "platform/Api.h"

namespace flume {

class FollowScript : public Script {
 public:
  Ref<Transform> target;
  float speed = 1;

  std::string TypeName() const override { return "FollowScript"; }
  void Update() override;
};

}  // namespace flume
