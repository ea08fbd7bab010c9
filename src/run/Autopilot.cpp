#include "run/Autopilot.h"

#include <algorithm>
#include <sstream>

#include "platform/Engine.h"

namespace flume {

namespace {

constexpr float kStill = 1e-4f;           // world units a frame: the rider has stopped
constexpr int kResyncFrames = 24;         // after this long without input, trust the eyes
constexpr int kSettleFrames = 10;         // a button must rest this long before a tap
constexpr int kTapCooldownFrames = 30;    // between two taps
constexpr float kSwipePixels = 120;       // as a finger's swipe
constexpr float kPassing = 2.5f;          // world units ahead or behind: the rider is passing it
constexpr int kWatchFrames = 30;          // how long a passed hurdle is watched for a hit
constexpr float kKnocked = 0.5f;          // from its lane: a hurdle knocked away

// Buttons to tap, per scene, in order of precedence: an overlay first, then
// the way on. A button is tapped only when it rests where a finger reaches it.
struct TapRule {
  const char* scene;
  const char* holder;  // the dialog or panel it sits in
  const char* button;
};
constexpr TapRule kTapRules[] = {
    {"Level", "RateDialog", "NotNow"},
    {"Level", "WatchVideoDialog", "NotNow"},
    {"Level", "LevelFailedDialog", "Restart"},
    {"MainMenu", "ExitDialog", "Stay"},
    {"MainMenu", "RateDialog", "NotNow"},
    {"MainMenu", "Buttons", "Play"},
    {"SelectionScene", "RateDialog", "NotNow"},
    {"SelectionScene", "Riders", "Rider1"},
    {"LevelSelection", "RateDialog", "NotNow"},
    {"LevelSelection", "Riders", "Rider1"},
};

constexpr const char* kPowerupTimers[] = {"FlashTimer", "MagnetTimer", "ShieldTimer"};

GameObject* FindNamed(GameObject& o, std::string_view name) {
  if (o.name() == name) return &o;
  for (GameObject* c : o.children())
    if (GameObject* f = FindNamed(*c, name)) return f;
  return nullptr;
}

// Inactive objects included: dialogs wait hidden until they open.
GameObject* FindInScene(Engine& e, std::string_view name) {
  for (GameObject* root : e.roots())
    if (GameObject* f = FindNamed(*root, name)) return f;
  return nullptr;
}

Vec2 CanvasToScreen(Vec2 canvas, Vec2 screenSize) {
  const float fit = std::min(screenSize.x / kCanvasWidth, screenSize.y / kCanvasHeight);
  return canvas * (fit > 0 ? fit : 1.0f) + screenSize * 0.5f;
}

int LaneAfterKey(int lean, char key) {
  switch (key) {
    case 'a': return lean == 2 ? 1 : 0;
    case 'd': return lean == 0 ? 1 : 2;
    default: return 1;
  }
}

void Trace(Engine& e, nlohmann::json fields) {
  if (TraceSink* t = e.trace()) t->Emit("autopilot", std::move(fields));
}

std::string CauseOf(const AutopilotCrash& c, const LaneChoice& choice) {
  return choice.walled                   ? "no free lane"
         : !choice.reachable             ? "no time to lean"
         : c.riderLane != c.plannedLane  ? "lane not reached"
                                         : "hit in its lane";
}

}  // namespace

Autopilot::Autopilot(AutopilotSettings settings) : settings_(settings) {}

void Autopilot::Attach(Engine& engine) {
  auto before = std::move(engine.onFrameStart);
  engine.onFrameStart = [before, this, &engine] {
    if (before) before();
    InputFrame in = engine.input();
    Drive(engine, in);
    engine.SetInput(std::move(in));
  };
}

void Autopilot::FindSceneObjects(Engine& e) {
  scene_ = e.activeSceneName();
  sceneAnchor_.reset();
  for (GameObject* root : e.roots())
    if (!root->surviveLoads()) {
      sceneAnchor_ = root;
      break;
    }
  view_.Forget();
  pauseDialog_ = FindInScene(e, "PauseDialog");
  powerupTimers_.clear();
  for (const char* name : kPowerupTimers) powerupTimers_.push_back(FindInScene(e, name));
  timerShown_.assign(powerupTimers_.size(), false);
  targets_.clear();
  for (const TapRule& rule : kTapRules) {
    if (scene_ != rule.scene) continue;
    if (GameObject* holder = FindInScene(e, rule.holder))
      if (GameObject* button = FindNamed(*holder, rule.button)) targets_.push_back({button});
  }
  moving_ = crashed_ = rideActive_ = havePosition_ = false;
  lean_ = 1;  // every ride sets off straight
  pendingTouches_.clear();
  seenWalled_.clear();
  passing_.clear();
}

void Autopilot::Drive(Engine& engine, InputFrame& in) {
  // A new scene, or the same one loaded again (its objects are new).
  if (engine.activeSceneName() != scene_ || sceneAnchor_.dangling()) FindSceneObjects(engine);
  ++framesSinceInput_;
  if (tapCooldown_ > 0) --tapCooldown_;
  if (!pendingTouches_.empty()) {
    if (in.touches.empty()) in.touches.push_back(pendingTouches_.front());
    pendingTouches_.erase(pendingTouches_.begin());
  }
  CountPowerups();
  Ride(engine, in);
  if (settings_.carryOn && pendingTouches_.empty() && tapCooldown_ == 0 && in.touches.empty())
    TapThrough(engine, in);
}

void Autopilot::CountPowerups() {
  for (size_t i = 0; i < powerupTimers_.size(); ++i) {
    const bool shown = powerupTimers_[i] && powerupTimers_[i]->activeInHierarchy();
    if (shown && !timerShown_[i]) ++stats_.powerups;
    timerShown_[i] = shown;
  }
}

void Autopilot::Ride(Engine& engine, InputFrame& in) {
  if (!view_.Look()) {
    havePosition_ = moving_ = false;
    return;
  }
  const RiderSight& rider = view_.rider();
  const float dt = engine.time().deltaTime;
  const bool wasMoving = moving_;
  // What the rider did in the last frame, whose length was lastDt_.
  float moved = 0;
  if (havePosition_ && dt > 0) {
    moved = glm::length(rider.position - lastPosition_);
    moving_ = moved > kStill;
    if (moving_ && lastDt_ > 0) speed_ = moved / lastDt_;
  }
  if (dt > 0) lastDt_ = dt;
  lastPosition_ = rider.position;
  havePosition_ = true;

  if (moving_ && !rideActive_) {
    rideActive_ = true;
    ++stats_.rides;
    rideStart_ = engine.time().time;
    distance_ = 0;
    Trace(engine, {{"op", "ride"}, {"ride", stats_.rides}});
  }
  if (moving_) {
    crashed_ = false;
    distance_ += moved;
    stats_.rideSeconds = engine.time().time - rideStart_;
    stats_.rideDistance = distance_;
  } else if (wasMoving && dt > 0 && !(pauseDialog_ && pauseDialog_->activeInHierarchy())) {
    // It stopped with no pause asked for: it hit the nearest hurdle it was passing.
    AutopilotCrash c;
    float nearest = kPassing;
    for (const Passing& p : passing_)
      if (GameObject* h = p.hurdle.get()) {
        const float d = glm::length(h->transform().position() - rider.position);
        if (d < nearest) {
          nearest = d;
          c = p.seen;
        }
      }
    if (c.hurdle.empty()) {
      c.ride = stats_.rides;
      c.riderLane = rider.lane;
      c.plannedLane = choice_.lane;
      c.planReachable = choice_.reachable;
      c.cause = CauseOf(c, choice_);
    }
    c.rideSeconds = engine.time().time - rideStart_;
    c.distance = distance_;
    crashed_ = true;
    NoteHit(engine, c);
  }
  WatchHurdles(engine);
  if (!moving_ || crashed_) return;

  // What the input so far has done is what the eyes see once the body rests.
  if (framesSinceInput_ > kResyncFrames && rider.settled && rider.lane >= 0) lean_ = rider.lane;
  LaneSituation& s = situation_;  // kept, with its list, between frames
  s.lane = lean_;
  s.speed = speed_;
  s.powerups = settings_.powerups;
  s.slots.clear();
  for (const SlotSight& slot : view_.slots()) s.slots.push_back(slot.slot);
  choice_ = ChooseLane(s);
  NoteWalls(engine);
  Steer(in, choice_.lane);
}

void Autopilot::Steer(InputFrame& in, int lane) {
  if (!pendingTouches_.empty() || lane == lean_) return;
  ++stats_.leanInputs;
  framesSinceInput_ = 0;
  if (settings_.steer == SteerBy::Swipes && lane != 1 && in.touches.empty()) {
    // A swipe leans to its side from any lean: from the other side its
    // first frame straightens, its last leans.
    const Vec2 from = in.screenSize * 0.5f;
    const Vec2 to = from + Vec2(lane == 0 ? -kSwipePixels : kSwipePixels, 0);
    in.touches.push_back(Touch{0, from, TouchPhase::Began});
    pendingTouches_.push_back(Touch{0, to, TouchPhase::Moved});
    pendingTouches_.push_back(Touch{0, to, TouchPhase::Ended});
    ++stats_.swipes;
    lean_ = lane;
    return;
  }
  const char key = lane == 1 ? 's' : lane == 0 ? 'a' : 'd';
  in.keysDown.push_back(std::string(1, key));
  lean_ = LaneAfterKey(lean_, key);
}

void Autopilot::WatchHurdles(Engine& engine) {
  const RiderSight& rider = view_.rider();
  for (Passing& p : passing_) --p.framesLeft;
  for (const SlotSight& slot : view_.slots()) {
    if (std::abs(slot.slot.ahead) > kPassing) continue;
    for (int l = 0; l < kLaneCount; ++l) {
      GameObject* h = slot.hurdle[l].get();
      if (!h) continue;
      auto it = std::find_if(passing_.begin(), passing_.end(), [h](const Passing& p) { return p.hurdle == h; });
      if (it == passing_.end()) it = passing_.insert(passing_.end(), Passing{h});
      it->framesLeft = kWatchFrames;
      AutopilotCrash& c = it->seen;
      c.ride = stats_.rides;
      c.rideSeconds = engine.time().time - rideStart_;
      c.distance = distance_;
      if (!it->pathKnown || it->pathVersion != engine.structureVersion()) {
        c.hurdle = h->path();
        it->pathVersion = engine.structureVersion();
        it->pathKnown = true;
      }
      c.hurdleLane = l;
      c.riderLane = rider.lane;
      c.plannedLane = choice_.lane;
      c.planReachable = choice_.reachable;
      c.cause = CauseOf(c, choice_);
    }
  }
  for (Passing& p : passing_) {
    GameObject* h = p.hurdle.get();
    if (p.reported || !h || glm::length(h->transform().localPosition()) <= kKnocked) continue;
    p.reported = true;
    // Knocked away while the rider rides on: a power-up threw it.
    if (moving_ && !crashed_) {
      AutopilotCrash c = p.seen;
      c.shrugged = true;
      NoteHit(engine, c);
    }
  }
  std::erase_if(passing_, [](const Passing& p) { return p.framesLeft <= 0 || !p.hurdle; });
}

void Autopilot::NoteHit(Engine& engine, AutopilotCrash c) {
  for (size_t i = 0; i < timerShown_.size(); ++i) c.powered = c.powered || timerShown_[i];
  if (c.shrugged)
    ++stats_.shrugged;
  else
    ++stats_.crashes;
  stats_.crashLog.push_back(c);
  Trace(engine, {{"op", c.shrugged ? "shrugged" : "crash"},
                 {"ride", c.ride},
                 {"seconds", c.rideSeconds},
                 {"distance", c.distance},
                 {"hurdle", c.hurdle},
                 {"hurdleLane", c.hurdleLane},
                 {"riderLane", c.riderLane},
                 {"plannedLane", c.plannedLane},
                 {"cause", c.cause}});
  if (onCrash) onCrash(c);
}

void Autopilot::NoteWalls(Engine& engine) {
  std::erase_if(seenWalled_, [](const Ref<GameObject>& r) { return !r; });
  for (const SlotSight& slot : view_.slots()) {
    if (!slot.slot.blocked[0] || !slot.slot.blocked[1] || !slot.slot.blocked[2]) continue;
    GameObject* o = slot.object.get();
    if (!o || std::find(seenWalled_.begin(), seenWalled_.end(), o) != seenWalled_.end()) continue;
    seenWalled_.push_back(o);
    WalledSlot w{stats_.rides, engine.time().time - rideStart_, o->path()};
    stats_.walled.push_back(w);
    Trace(engine, {{"op", "walled"}, {"ride", w.ride}, {"seconds", w.rideSeconds}, {"slot", w.slot}});
  }
}

bool Autopilot::TapThrough(Engine& engine, InputFrame& in) {
  for (Target& t : targets_) {
    GameObject* o = t.button.get();
    // Hidden buttons (nearly all of them, nearly always) first: the lookup
    // of the component costs more than the rest of the frame's look.
    Button* b = o && o->activeInHierarchy() ? o->GetComponent<Button>() : nullptr;
    if (!b || !b->interactable) {
      t.stillFrames = 0;
      continue;
    }
    const Vec2 centre = UI::CanvasRect(*o).center;
    t.stillFrames = glm::length(centre - t.lastCentre) < 0.5f ? t.stillFrames + 1 : 0;
    t.lastCentre = centre;
    // A dialog's button takes no press in its first moments on screen.
    if (t.stillFrames < kSettleFrames || UI::InFirstMoments(*b) || UI::HitTest(centre) != b) continue;
    const Vec2 at = CanvasToScreen(centre, in.screenSize);
    in.touches.push_back(Touch{0, at, TouchPhase::Began});
    pendingTouches_.push_back(Touch{0, at, TouchPhase::Ended});
    ++stats_.taps;
    tapCooldown_ = kTapCooldownFrames;
    t.stillFrames = 0;
    Trace(engine, {{"op", "tap"}, {"button", o->path()}});
    return true;
  }
  return false;
}

bool ParseAutopilotSettings(const std::string& text, AutopilotSettings* out, std::string* error) {
  AutopilotSettings s;
  std::stringstream words(text);
  std::string w;
  while (std::getline(words, w, ',')) {
    if (w.empty()) continue;
    if (w == "keys") s.steer = SteerBy::Keys;
    else if (w == "swipes") s.steer = SteerBy::Swipes;
    else if (w == "seek") s.powerups = PowerupChoice::Seek;
    else if (w == "avoid") s.powerups = PowerupChoice::Avoid;
    else if (w == "ride") s.carryOn = false;
    else {
      if (error) *error = "unknown autopilot word '" + w + "' (words: keys, swipes, seek, avoid, ride)";
      return false;
    }
  }
  *out = s;
  return true;
}

}  // namespace flume
