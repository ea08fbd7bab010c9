/*
 * Sends advert requests to the current Android activity by method name. The requests write their
 * debug line first, the quit advert excepted, and then go through CallActivity, the one place here
 * that touches Java. Only the rewarded video passes the outcome on to its caller; the other
 * requests drop it.
 */
#include "ads/AdvertisingSystem.h"

#include "platform/Android.h"
#include "platform/Log.h"

namespace flume {

bool AdvertisingSystem::CallActivity(const std::string& method, const std::vector<std::string>& args) {
  // The class lookup, the field read and the call all sit inside the try, so a throw from any of
  // them ends as false.
  try {
    // Declared in this order, the activity is released before the class.
    AndroidJavaClass player(Android::kPlayerClass);
    AndroidJavaObject activity = player.GetStatic(Android::kCurrentActivityField);
    activity.Call(method, args);
    // Reached only when the call came back without throwing; it says the request was delivered,
    // not that an advert was shown.
    return true;
  } catch (...) {
    // Adverts are best effort: nothing waits for them and the player is not told.
    return false;
  }
}

void AdvertisingSystem::ADShowKaiPing() {
  Debug::Log("ADShowKaiPing");
  CallActivity("ADShowKaiPing");
}

void AdvertisingSystem::ADShowBanner() {
  Debug::Log("ADShowBanner");
  CallActivity("ADShowBanner");
}

bool AdvertisingSystem::ADShowReward(const std::string& award) {
  Debug::Log("ADShowReward:" + award);
  return CallActivity("ADShowReward", {award});
}

void AdvertisingSystem::ADShowNative() {
  Debug::Log("ADShowNative");
  CallActivity("ADShowNative");
}

void AdvertisingSystem::ADShowNative_IntervalTime() {
  Debug::Log("ADShowNative_IntervalTime");
  CallActivity("ADShowNative_IntervalTime");
}

void AdvertisingSystem::ADShowNative_IntervalNumber() {
  Debug::Log("ADShowNative_IntervalNumber");
  CallActivity("ADShowNative_IntervalNumber");
}

void AdvertisingSystem::ADShowChaPing() {
  Debug::Log("ADShowChaPing");
  CallActivity("ADShowChaPing");
}

void AdvertisingSystem::ADShowQuit() { CallActivity("ADShowQuit"); }

void AdvertisingSystem::ADShowMoreExciting() {
  Debug::Log("ADShowMoreExciting");
  CallActivity("MoreExciting");
}

void AdvertisingSystem::ADShowMobileType() {
  Debug::Log("ADShowMobileType");
  CallActivity("ADShowMobileType");
}

void AdvertisingSystem::YinSiZhengCe() {
  Debug::Log("YinSiZhengCe");
  CallActivity("YinSiZhengCe");
}

}  // namespace flume
