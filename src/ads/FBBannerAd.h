#pragma once
// Wraps the ad network's banner view: loads one for `bannerID`, shows it at
// the top once it has loaded and cycles it through top, bottom and a fixed
// offset. Reports to its own object with "BannerLoaded" and "OnFBBannerFailed".

#include <memory>
#include <string>

#include "platform/AdNetwork.h"
#include "platform/Api.h"

namespace flume {

class FBBannerAd : public Script {
 public:
  static constexpr float kOffsetY = 100.0f;  // the third place of ChangePosition

  std::string bannerID;            // scene data: the network's placement identifier
  std::unique_ptr<AdView> adView;  // the current banner view; goes with the script
  bool isAdLoaded = false;
  AdPosition currentAdViewPosition = AdPosition::Custom;

  std::string TypeName() const override { return "FBBannerAd"; }
  const MessageTable& Messages() const override;

  void LoadBanner();
  void DestroyBanner();
  void ChangePosition();
};

}  // namespace flume
