/*
 * Keeps at most one banner view and drives it through callbacks. LoadBanner creates the view and
 * starts the request, and the outcome goes as a message to the script's own object. DestroyBanner
 * gives the view up so that a new load can start, and ChangePosition moves the view that exists.
 */
#include "ads/AdMessages.h"
#include "ads/FBBannerAd.h"

namespace flume {

const MessageTable& FBBannerAd::Messages() const {
  static const MessageTable t{On("LoadBanner", &FBBannerAd::LoadBanner),
                              On("DestroyBanner", &FBBannerAd::DestroyBanner),
                              On("ChangePosition", &FBBannerAd::ChangePosition)};
  return t;
}

void FBBannerAd::LoadBanner() {
  // The view stays until DestroyBanner resets it, so a repeated load does nothing before then.
  if (adView) return;
  adView = std::make_unique<AdView>(bannerID, kBannerHeight50);
  AdView* view = adView.get();
  view->Register(&gameObject());
  currentAdViewPosition = AdPosition::Custom;

  view->onLoaded = [this, view] {
    Debug::Log("Ad view loaded.");
    view->Show(AdPosition::Top);
    isAdLoaded = true;
    Objects::SendMessage(&gameObject(), messages::kBannerLoaded);
  };
  view->onFailed = [this](const std::string& error) {
    Debug::Log("Ad view failed to load with error: " + error);
    Objects::SendMessage(&gameObject(), messages::kBannerFailed);
  };
  view->onImpression = [] { Debug::Log("Ad view logged impression."); };
  view->onClicked = [] { Debug::Log("Ad view clicked."); };
  // Requested last, so the callbacks are in place whenever the answer comes.
  view->LoadAd();
}

void FBBannerAd::DestroyBanner() {
  if (adView) {
    isAdLoaded = false;
    adView->Dispose();
    adView.reset();
  }
  Debug::Log("AdViewTest was destroyed!");
}

void FBBannerAd::ChangePosition() {
  if (!adView) return;  // nothing to move
  // The field holds the last recorded place and each call moves one step on: from Top the next
  // call shows Bottom, and the one after passes the offset 100 and records Custom.
  switch (currentAdViewPosition) {
    case AdPosition::Custom:
      adView->Show(AdPosition::Top);
      currentAdViewPosition = AdPosition::Top;
      break;
    case AdPosition::Top:
      adView->Show(AdPosition::Bottom);
      currentAdViewPosition = AdPosition::Bottom;
      break;
    case AdPosition::Bottom:
      adView->Show(kOffsetY);
      currentAdViewPosition = AdPosition::Custom;
      break;
    default:
      break;
  }
}

}  // namespace flume
