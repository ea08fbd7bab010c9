#pragma once
// Development leftover: puts its object at a fixed local position before its
// first frame.

#include <string>

#include "platform/Api.h"

namespace flume {

class Test2 : public Script {
 public:
  std::string TypeName() const override { return "Test2"; }
  void Start() override;
};

}  // namespace flume
