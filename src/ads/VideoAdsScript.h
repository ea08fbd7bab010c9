#pragma once
// Shell of a video ad network's ad script. This build has no video network:
// nothing is ever available and showing does nothing.

#include <string>

#include "platform/Api.h"

namespace flume {

class VideoAdsScript : public Script {
 public:
  std::string iosGameId, androidGameId, zoneId;  // scene data
  bool enableTestMode = false;
  Ref<GameObject> callSender;

  std::string TypeName() const override { return "VideoAdsScript"; }
  void ShowAd(GameObject* /*sender*/, bool /*showRewardedVideo*/) {}
  bool IsAdAvailable() const { return false; }
};

}  // namespace flume
