/*
 * Connects banner and interstitial units to the installed ad backend and passes its reports on to
 * the units' handlers. A unit takes the installed backend once, in its constructor, and keeps the
 * handle it gets back. Later calls go through Live(), which yields that backend only while it is
 * still the installed one, so swapping backends makes existing units fail to load or show until
 * theirs is put back.
 */
#include "platform/AdNetwork.h"

#include <utility>

namespace flume {

namespace {
AdNetworkBackend* g_network = nullptr;

// A handler may dispose of (or replace) the very unit that calls it, so it
// runs from a copy that outlives the unit.
template <class F, class... Args>
void Call(const F& handler, Args&&... args) {
  if (!handler) return;
  F keep = handler;
  keep(std::forward<Args>(args)...);
}
}  // namespace

const char* AdPositionName(AdPosition p) {
  switch (p) {
    case AdPosition::Custom: return "custom";
    case AdPosition::Top: return "top";
    case AdPosition::Bottom: return "bottom";
  }
  return "?";
}

namespace AdNetwork {
void SetBackend(AdNetworkBackend* backend) { g_network = backend; }
AdNetworkBackend* backend() { return g_network; }
ScopedBackend::ScopedBackend(AdNetworkBackend* backend) : previous_(g_network) { g_network = backend; }
ScopedBackend::~ScopedBackend() { g_network = previous_; }
}  // namespace AdNetwork

// Compares pointers before anything is called through backend_, so a unit whose backend has been
// replaced doesn't dereference it.
AdNetworkBackend* AdUnit::Live() const {
  return !disposed_ && handle_ != 0 && backend_ != nullptr && backend_ == g_network ? backend_ : nullptr;
}

void AdUnit::Register(GameObject* owner) {
  if (AdNetworkBackend* b = Live()) b->RegisterOwner(handle_, owner);
}

void AdUnit::LoadAd() {
  if (AdNetworkBackend* b = Live()) {
    b->Load(handle_);
    return;
  }
  // Runs before LoadAd() returns. onFailed may destroy this unit, so no member may be touched
  // after this line.
  OnAdFailed(disposed_ ? "the ad was disposed of" : AdNetwork::kNoNetworkError);
}

void AdUnit::Dispose() noexcept {
  // Live() needs handle_ and backend_, so it is asked before they are cleared. On a repeated call,
  // such as the destructor's after an explicit Dispose(), it yields null and the backend isn't
  // called again.
  if (AdNetworkBackend* b = Live()) b->Dispose(handle_);
  disposed_ = true;
  handle_ = 0;
  backend_ = nullptr;
}

void AdUnit::OnAdLoaded() { Call(onLoaded); }
void AdUnit::OnAdFailed(const std::string& error) { Call(onFailed, error); }
void AdUnit::OnAdImpression() { Call(onImpression); }
void AdUnit::OnAdClicked() { Call(onClicked); }

AdView::AdView(std::string placementId, int height) : AdUnit(std::move(placementId)), height_(height) {
  backend_ = g_network;
  // With no backend, or a handle of 0 from it, Live() stays null: loading fails at once and Show()
  // does nothing.
  if (backend_) handle_ = backend_->CreateBanner(placementId_, height_, this);
}

void AdView::Show(AdPosition position) {
  if (AdNetworkBackend* b = Live()) b->ShowBanner(handle_, position);
}

void AdView::Show(float y) {
  if (AdNetworkBackend* b = Live()) b->ShowBannerAt(handle_, y);
}

InterstitialAd::InterstitialAd(std::string placementId) : AdUnit(std::move(placementId)) {
  backend_ = g_network;
  if (backend_) handle_ = backend_->CreateInterstitial(placementId_, this);
}

bool InterstitialAd::Show() {
  AdNetworkBackend* b = Live();
  return b && b->ShowInterstitial(handle_);
}

void InterstitialAd::OnAdClosed() { Call(onClosed); }

}  // namespace flume
