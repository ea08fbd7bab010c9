/*
 * Passes the messages of a test panel on to the ads facade it refers to, and asks for a banner
 * once at start. The script keeps no state of its own beyond that reference, so the requests can
 * come in any order.
 */
#include "ads/TestScript.h"

namespace flume {

const MessageTable& TestScript::Messages() const {
  // Senders must spell these texts exactly, "ShowVideAd" included.
  static const MessageTable t{On("LoadBanner", &TestScript::LoadBanner),
                              On("ShowBanner", &TestScript::ShowBanner),
                              On("HideBanner", &TestScript::HideBanner),
                              On("LoadInterstitial", &TestScript::LoadInterstitial),
                              On("ShowInterstitial", &TestScript::ShowInterstitial),
                              On("ShowVideAd", &TestScript::ShowVideAd)};
  return t;
}

// A panel without a facade (the scene data left it out) does nothing.
void TestScript::Start() { LoadBanner(); }
void TestScript::LoadBanner() {
  if (AdsManager* a = adsManager.get()) a->RequestBanner();
}
void TestScript::ShowBanner() {
  if (AdsManager* a = adsManager.get()) a->ShowBanner();
}
void TestScript::HideBanner() {
  if (AdsManager* a = adsManager.get()) a->HideBanner();
}
void TestScript::LoadInterstitial() {
  if (AdsManager* a = adsManager.get()) a->RequestAdmobInterstitial();
}
void TestScript::ShowInterstitial() {
  if (AdsManager* a = adsManager.get()) a->ShowAdmobInterstitial();
}
void TestScript::ShowVideAd() {
  // Passing an object picks the overload that takes a caller; the plain facade then traces this
  // object's name and "true".
  if (AdsManager* a = adsManager.get()) a->ShowVideoNetworkAd(&gameObject(), true);
}

}  // namespace flume
