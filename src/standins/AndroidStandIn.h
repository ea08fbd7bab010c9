#pragma once
// The simulated Android side of a desktop run (--android simulated): the
// engine's player class with its current activity, and the advert plugin's
// class. It accepts the activity's advert methods and the plugin's
// "InitDagger", records every call in the trace (event "android" {method,
// args, target}), covers the screen with a placeholder for the advert kinds
// that do so on a phone, and answers the bridge like the phone would, by
// named messages to the object named "AdEmpty", between frames:
//  - ChangePlatform at launch, when a store platform was given: "1" for MI,
//    "2" for VIVO, "3" for OPPO;
//  - ReceiveRewardFromAndroid for a rewarded video: "Reward" once it has been
//    watched to the end (kRewardedVideoSeconds of real time, the game being
//    frozen meanwhile), "fail" when it is closed before.
// One advert shows at a time: a newer one replaces the one on screen, except
// that a rewarded video keeps the screen until it ends or is closed.
// An unknown class, field or method fails with AndroidJavaException, as it
// would on a phone.
//
// Placeholder: the scene root "AndroidAd" (a canvas above everything, kept
// across scene loads while it shows) with its button "AndroidAd/Close".

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/Android.h"
#include "platform/Engine.h"

namespace flume {

class SimulatedAndroid : public AndroidBackend {
 public:
  static constexpr const char* kPlaceholderName = "AndroidAd";
  static constexpr const char* kReceiverName = "AdEmpty";
  static constexpr double kRewardedVideoSeconds = 4;
  static constexpr int kCanvasOrder = 1000;

  // `storePlatform`: "MI", "OPPO", "VIVO", or empty for no ChangePlatform.
  explicit SimulatedAndroid(std::string storePlatform = {});
  ~SimulatedAndroid() override;

  // The platform text ChangePlatform carries for a store, or empty.
  static std::string PlatformText(const std::string& storePlatform);

  // Delivers due answers and runs the placeholder's clock; call at the start
  // of every frame.
  void Tick(Engine& engine);

  JavaHandle FindClass(const std::string& className) override;
  JavaHandle GetStaticObject(JavaHandle cls, const std::string& field) override;
  void Call(JavaHandle target, const std::string& method, const std::vector<std::string>& args) override;
  void CallStatic(JavaHandle cls, const std::string& method, const std::vector<std::string>& args) override;
  void Release(JavaHandle handle) noexcept override;

  // For tests and diagnostics.
  size_t liveHandles() const { return handles_.size(); }
  GameObject* placeholder() const { return placeholder_.get(); }
  const std::string& placeholderKind() const { return placeholderKind_; }
  // Closes the shown placeholder as its close button does.
  void ClosePlaceholder();

 private:
  enum class Kind { PlayerClass, Activity, PluginClass };
  struct Answer {
    std::string message, text;
  };
  JavaHandle Make(Kind kind);
  Kind KindOf(JavaHandle h, const char* what) const;
  void Record(const std::string& method, const std::vector<std::string>& args, const std::string& target);
  void OnActivityMethod(const std::string& method, const std::vector<std::string>& args);
  void ShowPlaceholder(const std::string& kind, const std::string& title, bool rewarded);
  void RemovePlaceholder();

  std::string platformText_;
  bool platformSent_ = false;
  std::map<JavaHandle, Kind> handles_;
  JavaHandle next_ = 1;
  std::deque<Answer> answers_;

  Ref<GameObject> placeholder_;
  Ref<Text> countdown_;
  std::string placeholderKind_;
  bool rewarded_ = false;
  double watched_ = 0;  // seconds of the rewarded video seen so far
};

}  // namespace flume
