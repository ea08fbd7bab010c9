#pragma once
// The names of the messages the ad wrappers send to their own object, spelt
// once for the senders and every script that answers them.

namespace flume::messages {

inline constexpr char kBannerLoaded[] = "BannerLoaded";                  // FBBannerAd: a banner came
inline constexpr char kBannerFailed[] = "OnFBBannerFailed";              // FBBannerAd: none came
inline constexpr char kInterstitialFailed[] = "OnInterstitialFailed";    // FBInterstitialAd: the load failed
inline constexpr char kInterstitialNotLoaded[] = "FBInterstitialFailed";  // FBInterstitialAd: shown before a load

}  // namespace flume::messages
