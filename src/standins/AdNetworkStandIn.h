#pragma once
// The simulated ad network of a desktop run (--ad-network ok|fail). A load
// answers after kLoadSeconds of real time: loaded, or (fail) failed with
// kFailError. A banner shows as a strip "AdNetworkBanner" at the top, the
// bottom or an offset below the top (points are kPointScale canvas units);
// an interstitial covers the screen as "AdNetworkInterstitial" until the
// player presses its "Close" button. Each shown advert logs an impression
// the frame after it appears; pressing an advert's body counts as a click.
// Every call is recorded in the trace: event "adnetwork" {op, unit, kind,
// placement, ...}. Answers reach the wrappers between frames.

#include <map>
#include <string>

#include "platform/AdNetwork.h"
#include "platform/Engine.h"

namespace flume {

class SimulatedAdNetwork : public AdNetworkBackend {
 public:
  static constexpr double kLoadSeconds = 0.5;
  static constexpr const char* kFailError = "No fill: the simulated network has no advert for you";
  static constexpr float kPointScale = 3;  // canvas units per point (1080 units ~ 360 points)
  static constexpr int kBannerCanvasOrder = 900;
  static constexpr int kInterstitialCanvasOrder = 950;
  static constexpr const char* kBannerName = "AdNetworkBanner";
  static constexpr const char* kInterstitialName = "AdNetworkInterstitial";

  explicit SimulatedAdNetwork(bool fill = true) : fill_(fill) {}
  ~SimulatedAdNetwork() override;

  // Delivers what is due; call at the start of every frame.
  void Tick(Engine& engine);

  AdUnitHandle CreateBanner(const std::string& placementId, int height, AdUnitListener* listener) override;
  AdUnitHandle CreateInterstitial(const std::string& placementId, AdUnitListener* listener) override;
  void RegisterOwner(AdUnitHandle unit, GameObject* owner) override;
  void Load(AdUnitHandle unit) override;
  void ShowBanner(AdUnitHandle unit, AdPosition position) override;
  void ShowBannerAt(AdUnitHandle unit, float y) override;
  bool ShowInterstitial(AdUnitHandle unit) override;
  void Dispose(AdUnitHandle unit) noexcept override;

  // For tests.
  size_t liveUnits() const { return units_.size(); }
  GameObject* shownObject(AdUnitHandle unit) const;
  // Closes a shown interstitial as its close button does.
  void CloseInterstitial(AdUnitHandle unit);

 private:
  enum class State { Idle, Loading, Loaded, Failed, Shown };
  enum class Due { None, Loaded, Failed, Impression, Clicked, Closed };
  struct Unit {
    bool banner = false;
    std::string placement;
    int height = 0;
    AdUnitListener* listener = nullptr;
    Ref<GameObject> owner;
    State state = State::Idle;
    double loadAt = 0;         // real time at which the load answers
    bool impressionDue = false;
    int clicksDue = 0;
    bool closeDue = false;
    Ref<GameObject> shown;     // the placeholder on screen
  };
  void Trace(const char* op, AdUnitHandle unit, nlohmann::json extra = nlohmann::json::object());
  Unit* Find(AdUnitHandle unit);
  void PlaceBanner(AdUnitHandle unit, Unit& u, float centreY, const std::string& where);
  // Calls the listener of `unit` if it still exists; a handler may dispose of
  // any unit, its own included.
  void Deliver(AdUnitHandle unit, Due what);

  bool fill_;
  std::map<AdUnitHandle, Unit> units_;
  AdUnitHandle next_ = 1;
  double now_ = 0;  // real time of the current frame
};

}  // namespace flume
