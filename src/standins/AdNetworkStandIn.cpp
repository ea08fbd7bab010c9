/*
 * Plays the part of an ad network inside the engine: it keeps a table of advert units, draws
 * placeholder adverts with UI objects and reports back to each unit's listener. Calls such as
 * load, show, press and close only change a unit's state or set a due mark; Tick later turns these
 * into listener calls. An interstitial must go through Load and a successful answer before it can
 * be shown, while a banner is placed whatever its load state. Units are referred to by handle and
 * looked up afresh, because a listener may dispose of them at any moment.
 */
#include "standins/AdNetworkStandIn.h"

#include <vector>

#include "scenes/SceneKit.h"

namespace flume {

namespace {
constexpr Vec4 kShade{0.03f, 0.05f, 0.1f, 0.92f};
constexpr Vec4 kDark{0.08f, 0.14f, 0.3f, 1};  // on the light advert card
constexpr Vec4 kTitle{0.85f, 0.25f, 0.1f, 1};

// Clears the reference even when the object is already gone or on its way out, so a second call
// does nothing. Hiding comes first so that the advert's disappearance doesn't depend on when the
// destruction takes effect.
void TakeDown(Ref<GameObject>& shown) {
  GameObject* o = shown.get();
  if (o && !o->destroyRequested()) {
    o->SetActive(false);
    Objects::Destroy(o);
  }
  shown.reset();
}
}  // namespace

SimulatedAdNetwork::~SimulatedAdNetwork() = default;

void SimulatedAdNetwork::Trace(const char* op, AdUnitHandle unit, nlohmann::json extra) {
  // The fixed fields are written after the extras, so they win if a key clashes. An unknown unit
  // is still traced, without kind and placement.
  nlohmann::json fields = std::move(extra);
  fields["op"] = op;
  fields["unit"] = unit;
  if (const Unit* u = Find(unit)) {
    fields["kind"] = u->banner ? "banner" : "interstitial";
    fields["placement"] = u->placement;
  }
  TraceEvent("adnetwork", std::move(fields));
}

SimulatedAdNetwork::Unit* SimulatedAdNetwork::Find(AdUnitHandle unit) {
  auto it = units_.find(unit);
  return it == units_.end() ? nullptr : &it->second;
}

GameObject* SimulatedAdNetwork::shownObject(AdUnitHandle unit) const {
  auto it = units_.find(unit);
  return it == units_.end() ? nullptr : it->second.shown.get();
}

AdUnitHandle SimulatedAdNetwork::CreateBanner(const std::string& placementId, int height,
                                              AdUnitListener* listener) {
  // Handles count up from 1 and are not reused, so a stale handle finds nothing instead of another
  // unit.
  AdUnitHandle h = next_++;
  units_[h] = Unit{.banner = true, .placement = placementId, .height = height, .listener = listener};
  Trace("create", h, {{"height", height}});
  return h;
}

AdUnitHandle SimulatedAdNetwork::CreateInterstitial(const std::string& placementId,
                                                    AdUnitListener* listener) {
  AdUnitHandle h = next_++;
  units_[h] = Unit{.banner = false, .placement = placementId, .listener = listener};
  Trace("create", h);
  return h;
}

void SimulatedAdNetwork::RegisterOwner(AdUnitHandle unit, GameObject* owner) {
  if (Unit* u = Find(unit)) {
    u->owner = owner;
    Trace("register", unit, {{"owner", owner ? owner->path() : std::string()}});
  }
}

void SimulatedAdNetwork::Load(AdUnitHandle unit) {
  Unit* u = Find(unit);
  if (!u) return;
  Trace("load", unit);
  u->state = State::Loading;
  // The wait counts from the time of the latest Tick: with now_ at 2.0 the answer falls due at
  // 2.5. Loading again before then restarts the wait.
  u->loadAt = now_ + kLoadSeconds;
}

void SimulatedAdNetwork::PlaceBanner(AdUnitHandle unit, Unit& u, float centreY, const std::string& where) {
  const float height = static_cast<float>(u.height) * kPointScale;
  // The strip is built once and afterwards only moved, so repositioning a banner that is still up
  // does not count as a new impression.
  if (!u.shown) {
    GameObject* root = Objects::Create(kBannerName);
    root->AddComponent<Canvas>()->sortOrder = kBannerCanvasOrder;
    root->AddComponent<UIRect>()->size = Vec2(kCanvasWidth, kCanvasHeight);
    GameObject* strip = kit::UIButton("Banner", root, Vec2(0), Vec2(kCanvasWidth, height), "ad_placeholder");
    kit::UILabel("Label", strip, Vec2(0), Vec2(kCanvasWidth, height), "AD BANNER (simulated network)", 44, kDark);
    // Captures the handle, not the Unit, which may be erased before the press. The press is only
    // counted here; Tick reports it.
    strip->GetComponent<Button>()->AddClickHandler([this, unit] {
      if (Unit* v = Find(unit)) ++v->clicksDue;
    });
    // The banner belongs to its view, not to a scene: it goes when the view does.
    Objects::DontDestroyOnLoad(root);
    u.shown = root;
    u.impressionDue = true;
  }
  if (GameObject* strip = u.shown->FindChild("Banner")) {
    strip->transform().SetLocalPosition(Vec3(0, centreY, 0));
    // Across the whole window, held to the nearer of its top and bottom edges.
    const float edge = centreY >= 0 ? 1.0f : 0.0f;
    auto* rect = strip->GetComponent<UIRect>();
    rect->anchorMin = Vec2(0, edge);
    rect->anchorMax = Vec2(1, edge);
  }
  u.state = State::Shown;
  Trace("show", unit, {{"at", where}, {"y", centreY}});
}

void SimulatedAdNetwork::ShowBanner(AdUnitHandle unit, AdPosition position) {
  Unit* u = Find(unit);
  if (!u || !u->banner || position == AdPosition::Custom) return;
  const float half = static_cast<float>(u->height) * kPointScale * 0.5f;
  // Canvas y is 0 at the middle and grows upwards, and y is the strip's centre. A 50-point banner
  // is 150 units high, so its centre sits 75 units inside the chosen edge.
  const float y = position == AdPosition::Top ? kCanvasHeight * 0.5f - half : -kCanvasHeight * 0.5f + half;
  PlaceBanner(unit, *u, y, AdPositionName(position));
}

void SimulatedAdNetwork::ShowBannerAt(AdUnitHandle unit, float y) {
  Unit* u = Find(unit);
  if (!u || !u->banner) return;
  const float half = static_cast<float>(u->height) * kPointScale * 0.5f;
  // Here y is in points measured down from the top edge to the strip's top. With y = 10 and height
  // 50, the centre lies 30 + 75 = 105 units below the top.
  PlaceBanner(unit, *u, kCanvasHeight * 0.5f - y * kPointScale - half, "offset");
}

bool SimulatedAdNetwork::ShowInterstitial(AdUnitHandle unit) {
  Unit* u = Find(unit);
  if (!u || u->banner) return false;
  // Closing returns the unit to Idle, so each showing needs its own completed load.
  if (u->state != State::Loaded) {
    Trace("show refused", unit);
    return false;
  }
  GameObject* root = Objects::Create(kInterstitialName);
  root->AddComponent<Canvas>()->sortOrder = kInterstitialCanvasOrder;
  root->AddComponent<UIRect>()->size = Vec2(kCanvasWidth, kCanvasHeight);
  root->AddComponent<Dialog>();
  kit::Stretch(kit::UIImage("Backdrop", root, Vec2(0), Vec2(kCanvasWidth, kCanvasHeight), "white", kShade))
      ->GetComponent<Image>()
      ->raycastTarget = true;
  GameObject* body = kit::UIButton("Advert", root, Vec2(0, 40), Vec2(900, 1300), "ad_placeholder");
  kit::UILabel("Title", body, Vec2(0, 440), Vec2(860, 120), "INTERSTITIAL", 80, kTitle);
  kit::UILabel("Note", body, Vec2(0, 320), Vec2(860, 80), "Simulated ad network", 46, kDark);
  body->GetComponent<Button>()->AddClickHandler([this, unit] {
    if (Unit* v = Find(unit)) ++v->clicksDue;
  });
  GameObject* close = kit::Anchor(
      kit::UIButton("Close", root, Vec2(440, 860), Vec2(150, 150), "button_round", "icon_close"), UI::kTopRight);
  Button* closeButton = close->GetComponent<Button>();
  closeButton->AddClickHandler([this, unit] { CloseInterstitial(unit); });
  closeButton->role = ButtonRole::Back;
  closeButton->focusFirst = true;
  Objects::DontDestroyOnLoad(root);
  u->shown = root;
  u->state = State::Shown;
  u->impressionDue = true;
  Trace("show", unit);
  return true;
}

void SimulatedAdNetwork::CloseInterstitial(AdUnitHandle unit) {
  Unit* u = Find(unit);
  // Once closed, shown is empty, so a repeated press cannot queue a second close report.
  if (!u || !u->shown) return;
  TakeDown(u->shown);
  u->state = State::Idle;
  u->closeDue = true;
  Trace("close", unit);
}

void SimulatedAdNetwork::Dispose(AdUnitHandle unit) noexcept {
  auto it = units_.find(unit);
  if (it == units_.end()) return;
  try {
    // Traced before the erase, since Trace reads kind and placement from the unit. Reports still
    // due are dropped with it.
    Trace("dispose", unit);
    TakeDown(it->second.shown);
  } catch (...) {
    // Engine already gone (teardown): nothing left on screen to take down.
  }
  units_.erase(unit);
}

void SimulatedAdNetwork::Deliver(AdUnitHandle unit, Due what) {
  Unit* u = Find(unit);
  if (!u || !u->listener) return;
  AdUnitListener* l = u->listener;
  // An exception from a listener is logged and stops here, so the other units still get their turn
  // in the same Tick.
  try {
    switch (what) {
      case Due::Loaded: l->OnAdLoaded(); break;
      case Due::Failed: l->OnAdFailed(kFailError); break;
      case Due::Impression: l->OnAdImpression(); break;
      case Due::Clicked: l->OnAdClicked(); break;
      case Due::Closed: l->OnAdClosed(); break;
      case Due::None: break;
    }
  } catch (const std::exception& e) {
    Diagnostic(std::string("simulated ad network: a handler threw: ") + e.what());
  } catch (...) {
    Diagnostic("simulated ad network: a handler threw");
  }
}

void SimulatedAdNetwork::Tick(Engine& engine) {
  now_ = engine.time().unscaledTime;
  // A snapshot: handlers create and dispose of units as they go.
  std::vector<AdUnitHandle> handles;
  for (auto& [h, u] : units_) handles.push_back(h);
  for (AdUnitHandle h : handles) {
    Unit* u = Find(h);
    // A handler called earlier in this loop may have disposed of this unit.
    if (!u) continue;
    if (u->shown.dangling()) {  // a scene took it down; the advert is over
      u->shown.reset();
      // A lost interstitial counts as closed and its listener will hear so. A lost banner just
      // forgets its object, and the next show builds a new one.
      if (!u->banner && u->state == State::Shown) {
        u->state = State::Idle;
        u->closeDue = true;
      }
    }
    // The tiny margin keeps rounding in the time sum from delaying the answer by a frame.
    if (u->state == State::Loading && now_ + 1e-9 >= u->loadAt) {
      u->state = fill_ ? State::Loaded : State::Failed;
      Trace(fill_ ? "loaded" : "failed", h, fill_ ? nlohmann::json::object() : nlohmann::json{{"error", kFailError}});
      Deliver(h, fill_ ? Due::Loaded : Due::Failed);
      continue;  // the rest waits for the next frame
    }
    // At most one report per unit and frame, in the order impression, click, close. An advert
    // pressed twice and then closed before its impression went out takes four frames. Each mark is
    // cleared before Deliver, because the handler may erase the unit and leave u pointing at
    // nothing.
    if (u->impressionDue) {
      u->impressionDue = false;
      Deliver(h, Due::Impression);
    } else if (u->clicksDue > 0) {
      --u->clicksDue;
      Deliver(h, Due::Clicked);
    } else if (u->closeDue) {
      u->closeDue = false;
      Deliver(h, Due::Closed);
    }
  }
}

}  // namespace flume
