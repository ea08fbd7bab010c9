#pragma once
// Advert requests to the Android activity: each operation writes its debug
// line and calls the activity's method of the same (or a close) name. A call
// that fails on the Java side (no activity, no such method, no Android at all)
// is dropped without a word: the game goes on as if the advert had shown.

#include <string>
#include <vector>

namespace flume {

class AdvertisingSystem {
 public:
  AdvertisingSystem() = delete;

  static void ADShowKaiPing();                   // opening-screen advert
  static void ADShowBanner();                    // banner
  // Rewarded video. True when the request reached the activity: only then can
  // an answer come back through the bridge's ReceiveRewardFromAndroid.
  static bool ADShowReward(const std::string& award);
  static void ADShowNative();                    // native advert
  static void ADShowNative_IntervalTime();
  static void ADShowNative_IntervalNumber();
  static void ADShowChaPing();                   // interstitial
  static void ADShowQuit();                      // quit advert (no debug line)
  static void ADShowMoreExciting();              // more-games page: activity method "MoreExciting"
  static void ADShowMobileType();                // the plugin decides
  static void YinSiZhengCe();                    // privacy policy

  // Calls `method` on the current activity with `args`, swallowing every
  // failure (false); the activity and player-class handles are released
  // either way, the activity first.
  static bool CallActivity(const std::string& method, const std::vector<std::string>& args = {});
};

}  // namespace flume
