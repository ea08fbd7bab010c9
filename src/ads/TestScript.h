#pragma once
// The ad test panel: its buttons drive the ads facade.

#include "ads/AdsManager.h"
#include "platform/Api.h"

namespace flume {

class TestScript : public Script {
 public:
  Ref<AdsManager> adsManager;  // scene data

  std::string TypeName() const override { return "TestScript"; }
  const MessageTable& Messages() const override;
  void Start() override;

  void LoadBanner();
  void ShowBanner();
  void HideBanner();
  void LoadInterstitial();
  void ShowInterstitial();
  void ShowVideAd();
};

}  // namespace flume
