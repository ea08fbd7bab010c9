/*
 * Turns calls on the ads facade into trace events: an operation hands its own name, and any
 * arguments rendered as text, to Report, which emits one event. No operation touches a field, so
 * calls may come in any order and leave nothing behind for the next one. Messages routes three of
 * the callbacks by name, which lets a banner or interstitial wrapper on the same object reach them
 * through SendMessage. The template at the end builds the object that carries the script.
 */
#include "ads/AdMessages.h"
#include "ads/AdsManager.h"

namespace flume {

namespace {
const char* BoolText(bool b) { return b ? "true" : "false"; }
// A null object becomes an empty string, so the event still carries an argument in that place.
std::string NameOf(const GameObject* o) { return o ? o->name() : std::string(); }
}  // namespace

// Overloads share one `op` and are told apart only by `args`: ShowChartboost() traces an empty
// list, ShowChartboost(true) traces ["true"].
void AdsManager::Report(const char* op, std::vector<std::string> args) {
  TraceEvent("ads", {{"op", op}, {"args", std::move(args)}});
}

const MessageTable& AdsManager::Messages() const {
  // Built on the first call and shared by all instances. The entries point to virtual members, so
  // a subclass that overrides one is reached through this same table.
  static const MessageTable t{On(messages::kBannerFailed, &AdsManager::OnFBBannerFailed),
                              On(messages::kBannerLoaded, &AdsManager::BannerLoaded),
                              On(messages::kInterstitialFailed, &AdsManager::OnInterstitialFailed)};
  return t;
}

void AdsManager::LogEvent(const std::string& eventName) { Report("LogEvent", {eventName}); }
void AdsManager::RequestBanner() { Report("RequestBanner"); }
void AdsManager::ShowBanner() { Report("ShowBanner"); }
void AdsManager::HideBanner() { Report("HideBanner"); }
void AdsManager::DestroyBanner() { Report("DestroyBanner"); }
void AdsManager::OnAdMobBannerFailed() { Report("OnAdMobBannerFailed"); }
void AdsManager::LoadFBBanner() { Report("LoadFBBanner"); }
void AdsManager::DestroyFBBanner() { Report("DestroyFBBanner"); }
void AdsManager::OnFBBannerFailed() { Report("OnFBBannerFailed"); }
void AdsManager::BannerLoaded() { Report("BannerLoaded"); }
void AdsManager::RequestAdmobInterstitial() { Report("RequestAdmobInterstitial"); }
void AdsManager::ShowAdmobInterstitial() { Report("ShowAdmobInterstitial"); }
void AdsManager::RequestFBInterstitial() { Report("RequestFBInterstitial"); }
void AdsManager::ShowFBInterstitial() { Report("ShowFBInterstitial"); }
void AdsManager::ShowHZInterstitial() { Report("ShowHZInterstitial"); }
void AdsManager::ShowNativeAd() { Report("ShowNativeAd"); }
void AdsManager::DismissNativeAd() { Report("DismissNativeAd"); }
void AdsManager::ShowVideoAd() { Report("ShowVideoAd"); }
void AdsManager::ShowRewardedVideoAd(GameObject* sender) {
  Report("ShowRewardedVideoAd", {NameOf(sender)});
}
void AdsManager::ShowVideoNetworkAd(GameObject* caller, bool isRewarded) {
  Report("ShowVideoNetworkAd", {NameOf(caller), BoolText(isRewarded)});
}
void AdsManager::ShowVideoNetworkAd(std::function<void()> onSuccessEvent, bool isRewarded) {
  // The callback is neither run nor kept; only whether it is set gets recorded. An empty one with
  // isRewarded true traces ["", "true"], just as a null caller does in the other overload.
  Report("ShowVideoNetworkAd", {onSuccessEvent ? "<callback>" : "", BoolText(isRewarded)});
}
void AdsManager::CallBackMethod(bool isSuccess) { Report("CallBackMethod", {BoolText(isSuccess)}); }
bool AdsManager::IsVideoNetworkAdAvailable() {
  Report("IsVideoNetworkAdAvailable");
  return false;
}
void AdsManager::RequestChartboost() { Report("RequestChartboost"); }
void AdsManager::ShowChartboost() { Report("ShowChartboost"); }
void AdsManager::ShowChartboost(bool showAlternateOnFail) {
  Report("ShowChartboost", {BoolText(showAlternateOnFail)});
}
void AdsManager::OnInterstitialFailed() { Report("OnInterstitialFailed"); }
void AdsManager::ShowInterstitialAd() { Report("ShowInterstitialAd"); }

Template AdsManagerTemplate() {
  // Captures nothing, so each run builds a fresh object with its own facade.
  return Template{"Prefabs/AdsManager", [] {
                    GameObject* o = Objects::Create("AdsManager");
                    o->AddComponent<AdsManager>();
                    return o;
                  }};
}

}  // namespace flume
