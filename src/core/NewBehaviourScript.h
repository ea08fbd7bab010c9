#pragma once
// Development leftover that does nothing; kept so scene data naming it loads.

#include <string>

#include "platform/Api.h"

namespace flume {

class NewBehaviourScript : public Script {
 public:
  std::string TypeName() const override { return "NewBehaviourScript"; }
};

}  // namespace flume
