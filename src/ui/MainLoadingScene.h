#pragma once
// The boot screen: fixes the process-wide frame-rate and screen settings and
// opens the main menu three seconds later.

#include "platform/Api.h"

namespace flume {

class MainLoadingScene : public Script {
 public:
  std::string TypeName() const override { return "MainLoadingScene"; }
  void Awake() override;
  void Start() override;

  Sequence LoadScene();
};

}  // namespace flume
