#pragma once
// The loading screen: waits 5.2 s, ends the menu music and opens the scene
// named by Constansts::SceneToLoad, once.

#include "platform/Api.h"

namespace flume {

class AdsManager;

class LoadingScript : public Script {
 public:
  static constexpr double kWaitSeconds = 5.2;

  Ref<AdsManager> adsManager;  // looked up before the first frame; not used further

  std::string TypeName() const override { return "LoadingScript"; }
  void Start() override;

  Sequence LoadLevel();
};

}  // namespace flume
