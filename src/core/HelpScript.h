#pragma once
// Paces the first-run help overlay: its children are the pages, shown one
// every two seconds from the overlay's first frame and left on until the run
// manager switches the whole overlay off.

#include <cstdint>
#include <string>

#include "platform/Api.h"

namespace flume {

class HelpScript : public Script {
 public:
  int32_t count = 0;  // index of the next page to reveal

  static constexpr float kPace = 2;

  std::string TypeName() const override { return "HelpScript"; }
  void Start() override;
  Sequence StartHelp(float delay);
};

}  // namespace flume
