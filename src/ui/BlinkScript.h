#pragma once
// Makes a 3D object flash: six seconds after the object becomes active its
// mesh is hidden and shown ten times in quick succession.

#include "platform/Api.h"

namespace flume {

class BlinkScript : public Script {
 public:
  Ref<MeshRenderer> _renderer;  // the mesh renderer on this object
  SequenceHandle blink;         // the running blink, kept so that it can be stopped

  std::string TypeName() const override { return "BlinkScript"; }
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  Sequence Blink(float delay);
};

}  // namespace flume
