/*
 * Plays the phone's Java side in memory. Callers get numbered handles from FindClass and
 * GetStaticObject, and Call routes an activity method through a table of known methods to a
 * placeholder built from scene objects. A call never answers directly: ClosePlaceholder and Tick
 * put answers in a queue, and Tick ends by sending them to the receiver as named messages. The
 * placeholder's reference, countdown, kind, rewarded flag and watched time describe one advert
 * together; ShowPlaceholder sets them and RemovePlaceholder clears them.
 */
#include "standins/AndroidStandIn.h"

#include <cmath>

#include "ads/MyLibCaller.h"
#include "scenes/SceneKit.h"

namespace flume {

namespace {

// The activity's methods that the plugin offers, and what each shows.
struct AdvertKind {
  const char* kind;   // short name in the placeholder's object and the trace
  const char* title;  // what the placeholder says; null: nothing covers the screen
};
// Methods may share a kind. DestroyNativeAd compares the shown kind with "native", so the three
// ADShowNative entries must keep that word for it to take their placeholder down.
const std::map<std::string, AdvertKind, std::less<>>& ActivityMethods() {
  static const std::map<std::string, AdvertKind, std::less<>> m{
      {"ADShowKaiPing", {"splash", "OPENING ADVERT"}},
      {"ADShowBanner", {"banner", nullptr}},
      {"ADShowReward", {"rewarded", "REWARDED VIDEO"}},
      {"ADShowNative", {"native", "NATIVE ADVERT"}},
      {"ADShowNative_IntervalTime", {"native", "NATIVE ADVERT"}},
      {"ADShowNative_IntervalNumber", {"native", "NATIVE ADVERT"}},
      {"ADShowChaPing", {"interstitial", "INTERSTITIAL ADVERT"}},
      {"ADShowQuit", {"quit", "QUIT ADVERT"}},
      {"MoreExciting", {"moregames", "MORE GAMES"}},
      {"ADShowMobileType", {"mobiletype", nullptr}},
      {"YinSiZhengCe", {"privacy", "PRIVACY POLICY"}},
      {"DisableShowBanner", {"banner", nullptr}},
      {"EnableShowBanner", {"banner", nullptr}},
      {"DestroyNativeAd", {"native", nullptr}},
  };
  return m;
}

constexpr Vec4 kShade{0.03f, 0.05f, 0.1f, 0.92f};
constexpr Vec4 kDark{0.08f, 0.14f, 0.3f, 1};  // on the light advert card
constexpr Vec4 kTitle{0.85f, 0.25f, 0.1f, 1};

}  // namespace

SimulatedAndroid::SimulatedAndroid(std::string storePlatform)
    : platformText_(PlatformText(storePlatform)) {}

SimulatedAndroid::~SimulatedAndroid() = default;

// Any other store name gives an empty text, and Tick then sends no ChangePlatform at all.
std::string SimulatedAndroid::PlatformText(const std::string& storePlatform) {
  if (storePlatform == "MI") return "1";
  if (storePlatform == "VIVO") return "2";
  if (storePlatform == "OPPO") return "3";  // anything but "1" and "2" means OPPO
  return {};
}

// Numbers count up and are not handed out again, so a released handle is missing from the map
// instead of naming a newer object. Two lookups of one class give two handles, each needing its
// own Release.
JavaHandle SimulatedAndroid::Make(Kind kind) {
  JavaHandle h = next_++;
  handles_[h] = kind;
  return h;
}

SimulatedAndroid::Kind SimulatedAndroid::KindOf(JavaHandle h, const char* what) const {
  auto it = handles_.find(h);
  if (it == handles_.end())
    throw AndroidJavaException(std::string("stale or released Java reference (") + what + ")");
  return it->second;
}

void SimulatedAndroid::Record(const std::string& method, const std::vector<std::string>& args,
                              const std::string& target) {
  TraceEvent("android", {{"method", method}, {"args", args}, {"target", target}});
}

JavaHandle SimulatedAndroid::FindClass(const std::string& className) {
  if (className == Android::kPlayerClass) return Make(Kind::PlayerClass);
  if (className == MyLibCaller::kPluginClass) return Make(Kind::PluginClass);
  throw AndroidJavaException("java.lang.ClassNotFoundException: " + className);
}

JavaHandle SimulatedAndroid::GetStaticObject(JavaHandle cls, const std::string& field) {
  // KindOf runs first, so a released handle is reported as stale and not as a missing field.
  if (KindOf(cls, "static field") == Kind::PlayerClass && field == Android::kCurrentActivityField)
    return Make(Kind::Activity);
  throw AndroidJavaException("java.lang.NoSuchFieldError: " + field);
}

void SimulatedAndroid::Call(JavaHandle target, const std::string& method,
                            const std::vector<std::string>& args) {
  switch (KindOf(target, method.c_str())) {
    case Kind::Activity:
      // Recorded before the method is checked, so the trace also shows calls that then fail with
      // NoSuchMethodError. A stale handle throws in KindOf and leaves no record.
      Record(method, args, "activity");
      OnActivityMethod(method, args);
      return;
    case Kind::PluginClass:
      Record(method, args, MyLibCaller::kPluginClass);
      // Only a return means success; each break leads to the NoSuchMethodError at the end.
      if (method == "InitDagger" && args.empty()) return;
      break;
    case Kind::PlayerClass:
      Record(method, args, Android::kPlayerClass);
      break;
  }
  throw AndroidJavaException("java.lang.NoSuchMethodError: " + method);
}

void SimulatedAndroid::CallStatic(JavaHandle cls, const std::string& method,
                                  const std::vector<std::string>& args) {
  const Kind kind = KindOf(cls, method.c_str());
  Record(method, args, kind == Kind::PluginClass ? MyLibCaller::kPluginClass : Android::kPlayerClass);
  if (kind == Kind::PluginClass && method == "InitDagger" && args.empty()) return;
  throw AndroidJavaException("java.lang.NoSuchMethodError: static " + method);
}

// Erasing by key ignores an unknown handle, so releasing one twice does nothing the second time.
void SimulatedAndroid::Release(JavaHandle handle) noexcept { handles_.erase(handle); }

void SimulatedAndroid::OnActivityMethod(const std::string& method, const std::vector<std::string>& args) {
  auto it = ActivityMethods().find(method);
  const bool oneText = method == "ADShowReward";
  // The argument count is part of the lookup: ADShowReward takes exactly one, the rest none.
  // ADShowReward without arguments fails with "ADShowReward with 0 arguments".
  if (it == ActivityMethods().end() || args.size() != (oneText ? 1u : 0u))
    throw AndroidJavaException("java.lang.NoSuchMethodError: " + method + " with " +
                               std::to_string(args.size()) + " arguments");
  const AdvertKind& kind = it->second;
  if (method == "DestroyNativeAd") {
    // An advert of another kind stays on screen.
    if (placeholderKind_ == "native") RemovePlaceholder();
    return;
  }
  // ADShowReward is the one method with an argument, so oneText also serves as the rewarded flag.
  // Methods without a title, such as the banner ones, leave only their trace record.
  if (kind.title) ShowPlaceholder(kind.kind, kind.title, oneText);
}

void SimulatedAndroid::ShowPlaceholder(const std::string& kind, const std::string& title, bool rewarded) {
  // One advert at a time. A video being watched keeps the screen (its one
  // answer serves every request made meanwhile); any other advert gives way
  // to the newer one.
  if (placeholder_ && rewarded_) return;
  // Only an advert that is not rewarded gets here, so taking it down owes the game no answer.
  if (placeholder_) RemovePlaceholder();

  GameObject* root = Objects::Create(kPlaceholderName);
  root->AddComponent<Canvas>()->sortOrder = kCanvasOrder;
  root->AddComponent<UIRect>()->size = Vec2(kCanvasWidth, kCanvasHeight);
  root->AddComponent<Dialog>();
  kit::Stretch(kit::UIImage("Backdrop", root, Vec2(0), Vec2(kCanvasWidth, kCanvasHeight), "white", kShade))
      ->GetComponent<Image>()
      ->raycastTarget = true;  // the advert takes every touch, across the window
  kit::UIImage("Advert", root, Vec2(0, 40), Vec2(900, 1300), "ad_placeholder");
  kit::UILabel("Title", root, Vec2(0, 480), Vec2(860, 120), title, 80, kTitle);
  kit::UILabel("Note", root, Vec2(0, 360), Vec2(860, 80), "Simulated Android advert", 46, kDark);
  GameObject* countdown = kit::UILabel("Countdown", root, Vec2(0, -520), Vec2(860, 90),
                                       rewarded ? "" : "Close it to go back to the game", 50, kDark);
  GameObject* close = kit::Anchor(
      kit::UIButton("Close", root, Vec2(440, 860), Vec2(150, 150), "button_round", "icon_close"), UI::kTopRight);
  Button* closeButton = close->GetComponent<Button>();
  closeButton->AddClickHandler([this] { ClosePlaceholder(); });
  closeButton->role = ButtonRole::Back;
  Objects::DontDestroyOnLoad(root);

  placeholder_ = root;
  countdown_ = countdown->GetComponent<Text>();
  // A kind that is set while placeholder_ is empty tells Tick that the root was destroyed from
  // elsewhere, so the two must be set and cleared together.
  placeholderKind_ = kind;
  rewarded_ = rewarded;
  watched_ = 0;
  if (rewarded) countdown_->text = "Reward in " + std::to_string(static_cast<int>(kRewardedVideoSeconds)) + " s";
}

void SimulatedAndroid::RemovePlaceholder() {
  GameObject* p = placeholder_.get();
  // If destruction was already requested elsewhere, only the fields below still need clearing.
  // Otherwise the root is deactivated first, so that it is off the screen whenever the destruction
  // takes effect.
  if (p && !p->destroyRequested()) {
    p->SetActive(false);
    Objects::Destroy(p);
  }
  placeholder_.reset();
  countdown_.reset();
  placeholderKind_.clear();
  rewarded_ = false;
  watched_ = 0;
}

void SimulatedAndroid::ClosePlaceholder() {
  // Read before RemovePlaceholder, which clears both values. With nothing shown, or an advert that
  // is not rewarded, no answer is queued; a "fail" waits for the next delivery in Tick.
  const bool cutShort = rewarded_ && placeholder_;
  RemovePlaceholder();
  if (cutShort) answers_.push_back({"ReceiveRewardFromAndroid", "fail"});
}

void SimulatedAndroid::Tick(Engine& engine) {
  // Launch: the plugin tells the bridge its store as soon as the bridge is there.
  if (!platformText_.empty() && !platformSent_ && Objects::Find(kReceiverName)) {
    platformSent_ = true;
    answers_.push_front({"ChangePlatform", platformText_});
  }
  if (!placeholderKind_.empty() && !placeholder_) {
    // Someone else took the advert down; a video not seen to the end pays nothing.
    const bool wasRewarded = rewarded_;
    // This resets rewarded_, hence the copy above, and clears the kind, so the loss is noticed
    // only once.
    RemovePlaceholder();
    if (wasRewarded) answers_.push_back({"ReceiveRewardFromAndroid", "fail"});
  }
  if (rewarded_ && placeholder_) {
    watched_ += engine.time().unscaledDeltaTime;
    // The small tolerance absorbs rounding in the summed frame times: a total of 3.9999995 counts
    // as 4 instead of costing another frame.
    if (watched_ + 1e-6 >= kRewardedVideoSeconds) {
      RemovePlaceholder();
      answers_.push_back({"ReceiveRewardFromAndroid", "Reward"});
    } else if (Text* t = countdown_.get()) {
      // Rounded up, so 0.5 s watched still shows 4 s and 3.2 s watched shows 1 s; the text does
      // not reach 0 while the video runs.
      t->text = "Reward in " + std::to_string(static_cast<int>(std::ceil(kRewardedVideoSeconds - watched_))) + " s";
    }
  }
  while (!answers_.empty()) {
    // Taken off the queue before it is sent, because the receiver's handler may come back here and
    // queue more. Such answers go out in this same loop.
    Answer a = std::move(answers_.front());
    answers_.pop_front();
    GameObject* receiver = Objects::Find(kReceiverName);
    if (!receiver) {
      // The answer is dropped, not kept for a later frame.
      Diagnostic("simulated Android: no active object named \"" + std::string(kReceiverName) +
                 "\" for " + a.message + " \"" + a.text + "\"");
      continue;
    }
    Objects::SendMessage(receiver, a.message, a.text);
  }
}

}  // namespace flume
