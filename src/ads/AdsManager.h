#pragma once
// The ads facade that the menus, dialogs and run call for banners,
// interstitials, rewarded videos and analytics events. This build has no ad
// network behind it: every operation only reports itself in the trace
// (event "ads", {op, args}) and has no effect, and no video is ever
// available. The operations are virtual so that a stand-in that does offer a
// video can take the facade's place on the "AdsManager" object.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Api.h"

namespace flume {

class AdsManager : public Script {
 public:
  // Scene data; no operation reads or writes these in this build.
  Ref<GameObject> videoNetworkAd;
  Ref<GameObject> fbInter;
  Ref<GameObject> fbBanner;
  bool isRequestedRewardedVideo = false;
  bool isBannerFailed = false;
  bool isBannerLoaded = false;
  int32_t videoAdCount = 0;
  Ref<GameObject> callSender;
  std::function<void()> onVideoSuccessEvent;

  std::string TypeName() const override { return "AdsManager"; }
  const MessageTable& Messages() const override;

  virtual void LogEvent(const std::string& eventName);
  virtual void RequestBanner();
  virtual void ShowBanner();
  virtual void HideBanner();
  virtual void DestroyBanner();
  virtual void OnAdMobBannerFailed();
  virtual void LoadFBBanner();
  virtual void DestroyFBBanner();
  virtual void OnFBBannerFailed();
  virtual void BannerLoaded();
  virtual void RequestAdmobInterstitial();
  virtual void ShowAdmobInterstitial();
  virtual void RequestFBInterstitial();
  virtual void ShowFBInterstitial();
  virtual void ShowHZInterstitial();
  virtual void ShowNativeAd();
  virtual void DismissNativeAd();
  virtual void ShowVideoAd();
  virtual void ShowRewardedVideoAd(GameObject* sender);
  // Shows no video and never reports completion to the caller.
  virtual void ShowVideoNetworkAd(GameObject* caller, bool isRewarded);
  virtual void ShowVideoNetworkAd(std::function<void()> onSuccessEvent, bool isRewarded);
  virtual void CallBackMethod(bool isSuccess);
  // Always false in this build.
  virtual bool IsVideoNetworkAdAvailable();
  virtual void RequestChartboost();
  virtual void ShowChartboost();
  virtual void ShowChartboost(bool showAlternateOnFail);
  virtual void OnInterstitialFailed();
  virtual void ShowInterstitialAd();

 protected:
  // Writes the "ads" trace event of one call.
  static void Report(const char* op, std::vector<std::string> args = {});
};

// Analytics event names that the callers pass to LogEvent.
namespace AdEvents {
inline constexpr const char* kMainMenu = "MainMenu";
inline constexpr const char* kPlayClicked = "PlayClicked";
inline constexpr const char* kGarageClicked = "GarageClicked";
inline constexpr const char* kFBLikeClicked = "FBLikeClicked";
inline constexpr const char* kRateUsMMClicked = "RateUsMMClicked";
inline constexpr const char* kMoreAppsClicked = "MoreApps Clicked";
inline constexpr const char* kCharacterSelection = "Character Selection";
inline constexpr const char* kPaused = "Paused";
inline constexpr const char* kResumed = "Resumed";
inline constexpr const char* kRestart = "Restart";
inline constexpr const char* kMMFromPause = "MM From Pause";
inline constexpr const char* kLevelFailed = "Level  Failed";  // two blanks
inline constexpr const char* kRateClick = "Rate Click";
}  // namespace AdEvents

// A template for "Prefabs/AdsManager": one object named "AdsManager"
// carrying the facade. Scene content registers it under that path.
Template AdsManagerTemplate();

}  // namespace flume
