#pragma once
// Keeps its object only on the OPPO store: on any other platform it hides the
// object. It checks every frame while the object is shown, so a later switch
// away from OPPO still hides it.

#include "platform/Api.h"

namespace flume {

class plat : public Script {
 public:
  Ref<GameObject> thisSceneObject;  // its own object, taken before the first frame

  std::string TypeName() const override { return "plat"; }
  void Start() override;
  void Update() override;
};

}  // namespace flume
