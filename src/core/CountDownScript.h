#pragma once
// Paces the countdown overlay: its children are the count's figures, shown
// one a second from the overlay's first frame and left on until the run
// manager switches the whole overlay off.

#include <cstdint>
#include <string>

#include "platform/Api.h"

namespace flume {

class CountDownScript : public Script {
 public:
  int32_t count = 0;  // index of the next child to reveal

  static constexpr float kPace = 1;

  std::string TypeName() const override { return "CountDownScript"; }
  void Start() override;
  Sequence StartCountDown(float delay);
};

}  // namespace flume
