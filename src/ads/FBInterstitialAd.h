#pragma once
// Wraps the ad network's interstitial: loads one for `interID`, shows it when
// it has loaded, and loads the next as soon as one is closed. Reports a failed
// load to its own object with "OnInterstitialFailed", and a show before any
// load with "FBInterstitialFailed".

#include <memory>
#include <string>

#include "platform/AdNetwork.h"
#include "platform/Api.h"

namespace flume {

class FBInterstitialAd : public Script {
 public:
  std::string interID;  // scene data: the network's placement identifier
  std::unique_ptr<InterstitialAd> interstitialAd;
  bool isLoaded = false;  // the current interstitial has loaded and not been shown

  std::string TypeName() const override { return "FBInterstitialAd"; }
  const MessageTable& Messages() const override;
  void OnDestroy() override;

  void LoadInterstitial();
  void ShowInterstitial();
  void NextScene();
};

}  // namespace flume
