#include "ads/AdMessages.h"
#include "ads/FBInterstitialAd.h"

namespace flume {

const MessageTable& FBInterstitialAd::Messages() const {
  static const MessageTable t{On("LoadInterstitial", &FBInterstitialAd::LoadInterstitial),
                              On("ShowInterstitial", &FBInterstitialAd::ShowInterstitial),
                              On("NextScene", &FBInterstitialAd::NextScene)};
  return t;
}

void FBInterstitialAd::LoadInterstitial() {
  // A new interstitial takes the place of the old one, which is disposed of
  // rather than left behind; the new one has not loaded yet.
  interstitialAd = std::make_unique<InterstitialAd>(interID);
  isLoaded = false;
  InterstitialAd* ad = interstitialAd.get();
  ad->Register(&gameObject());

  ad->onLoaded = [this] {
    Debug::Log("Interstitial ad loaded.");
    isLoaded = true;
  };
  ad->onFailed = [this](const std::string& error) {
    Debug::Log("Interstitial ad failed to load with error: " + error);
    Objects::SendMessage(&gameObject(), messages::kInterstitialFailed);
  };
  ad->onImpression = [] { Debug::Log("Interstitial ad logged impression."); };
  ad->onClicked = [] { Debug::Log("Interstitial ad clicked."); };
  ad->onClosed = [this] {
    Debug::Log("Interstitial ad clicked.");
    LoadInterstitial();  // a fresh one for next time
  };
  ad->LoadAd();
}

void FBInterstitialAd::ShowInterstitial() {
  if (!isLoaded) {
    Objects::SendMessage(&gameObject(), messages::kInterstitialNotLoaded);
    return;
  }
  if (interstitialAd) interstitialAd->Show();
  isLoaded = false;
}

void FBInterstitialAd::NextScene() { Scenes::Load("AdViewScene"); }

void FBInterstitialAd::OnDestroy() {
  if (interstitialAd) interstitialAd->Dispose();
  Debug::Log("InterstitialAdTest was destroyed!");
}

}  // namespace flume
