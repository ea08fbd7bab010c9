#pragma once
// Shell of a video ad network's rewarded button. This build has no video
// network: showing does nothing.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Api.h"

namespace flume {

class VideoAdsRewardedButton : public Script {
 public:
  std::optional<std::string> zoneId;  // scene data; an empty one becomes absent
  int32_t rewardQty = 250;

  std::string TypeName() const override { return "VideoAdsRewardedButton"; }
  const MessageTable& Messages() const override;
  void Start() override;
  void ShowAd() {}
};

}  // namespace flume
