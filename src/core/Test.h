#pragma once
// Development leftover: puts its object at a fixed local position when the
// object is created.

#include <string>

#include "platform/Api.h"

namespace flume {

class Test : public Script {
 public:
  std::string TypeName() const override { return "Test"; }
  void Awake() override;
};

}  // namespace flume
