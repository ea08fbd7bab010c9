#pragma once
// A turntable: once switched on, spins its object steadily about the object's
// own vertical axis. Scene controls or events switch it; no script does.

#include "platform/Api.h"

namespace flume {

class RotateScript : public Script {
 public:
  float speed = 1;         // degrees per second
  bool canRotate = false;  // the turntable is switched on

  std::string TypeName() const override { return "RotateScript"; }
  void Update() override;
  void RotateCar(bool flag) { canRotate = flag; }
};

}  // namespace flume
