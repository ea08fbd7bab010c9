#pragma once
// The engine's side of an ad network SDK: banner views and interstitials.
//
// A unit is created for a placement identifier, told which scene object owns
// it, given handlers, loaded, shown and disposed of. The network reports back
// through the handlers, always on the engine's main thread (between frames);
// a disposed unit reports nothing more. A handler may dispose of its own unit
// or replace it.
//
// The network itself is an AdNetworkBackend. With none installed every load
// fails at once with an error text and nothing shows. The desktop installs a
// stand-in (--ad-network ok|fail); tests install doubles.

#include <cstdint>
#include <functional>
#include <string>

namespace flume {

class GameObject;

// Preset banner places, with the values the wrappers cycle through.
enum class AdPosition { Custom = 0, Top = 1, Bottom = 2 };
const char* AdPositionName(AdPosition p);

// The standard banner, 50 points high.
inline constexpr int kBannerHeight50 = 50;

// A unit held by the backend; 0 stands for none.
using AdUnitHandle = uint64_t;

// What the network reports about one unit.
class AdUnitListener {
 public:
  virtual ~AdUnitListener() = default;
  virtual void OnAdLoaded() = 0;
  virtual void OnAdFailed(const std::string& error) = 0;
  virtual void OnAdImpression() = 0;
  virtual void OnAdClicked() = 0;
  virtual void OnAdClosed() = 0;  // interstitials only
};

class AdNetworkBackend {
 public:
  virtual ~AdNetworkBackend() = default;
  virtual AdUnitHandle CreateBanner(const std::string& placementId, int height,
                                    AdUnitListener* listener) = 0;
  virtual AdUnitHandle CreateInterstitial(const std::string& placementId,
                                          AdUnitListener* listener) = 0;
  virtual void RegisterOwner(AdUnitHandle unit, GameObject* owner) = 0;
  virtual void Load(AdUnitHandle unit) = 0;
  // Banners: at a preset place, or with its top `y` points below the screen's top.
  virtual void ShowBanner(AdUnitHandle unit, AdPosition position) = 0;
  virtual void ShowBannerAt(AdUnitHandle unit, float y) = 0;
  // Interstitials: false when it is not loaded (nothing shows).
  virtual bool ShowInterstitial(AdUnitHandle unit) = 0;
  // Removes the unit and whatever it shows; its listener hears nothing more.
  virtual void Dispose(AdUnitHandle unit) noexcept = 0;
};

namespace AdNetwork {
inline constexpr const char* kNoNetworkError = "no ad network in this build";
// The process-wide network, or null (loads fail).
void SetBackend(AdNetworkBackend* backend);
AdNetworkBackend* backend();

class ScopedBackend {
 public:
  explicit ScopedBackend(AdNetworkBackend* backend);
  ~ScopedBackend();
  ScopedBackend(const ScopedBackend&) = delete;
  ScopedBackend& operator=(const ScopedBackend&) = delete;

 private:
  AdNetworkBackend* previous_;
};
}  // namespace AdNetwork

// Common part of the two kinds of unit: creation, owner, load, disposal, and
// the handlers the network calls.
class AdUnit : public AdUnitListener {
 public:
  ~AdUnit() override { Dispose(); }
  AdUnit(const AdUnit&) = delete;
  AdUnit& operator=(const AdUnit&) = delete;

  std::function<void()> onLoaded;
  std::function<void(const std::string& error)> onFailed;
  std::function<void()> onImpression;
  std::function<void()> onClicked;

  const std::string& placementId() const { return placementId_; }
  bool disposed() const { return disposed_; }
  void Register(GameObject* owner);
  // Starts loading; without a network (or once disposed) it fails at once.
  void LoadAd();
  void Dispose() noexcept;

  void OnAdLoaded() override;
  void OnAdFailed(const std::string& error) override;
  void OnAdImpression() override;
  void OnAdClicked() override;
  void OnAdClosed() override {}

 protected:
  explicit AdUnit(std::string placementId) : placementId_(std::move(placementId)) {}
  // The backend the unit lives in, when it is still the installed one.
  AdNetworkBackend* Live() const;

  std::string placementId_;
  AdUnitHandle handle_ = 0;
  AdNetworkBackend* backend_ = nullptr;
  bool disposed_ = false;
};

class AdView : public AdUnit {
 public:
  AdView(std::string placementId, int height);
  int height() const { return height_; }
  void Show(AdPosition position);
  void Show(float y);

 private:
  int height_;
};

class InterstitialAd : public AdUnit {
 public:
  explicit InterstitialAd(std::string placementId);
  std::function<void()> onClosed;
  // False when nothing could be shown.
  bool Show();
  void OnAdClosed() override;
};

}  // namespace flume
