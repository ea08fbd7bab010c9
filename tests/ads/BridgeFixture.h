#pragma once
// Doubles of the phone's pieces and a fixture with the advert bridge's object.
//
// RecordingAndroid stands for the Java side: it records every step (class
// lookups, static fields, calls with their entry and arguments, releases) and
// can be told to refuse any of them. RecordingAdNetwork records the ad
// network calls and lets a test deliver the network's reports.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ads/AdEmpty.h"
#include "platform/AdNetwork.h"
#include "platform/Android.h"
#include "platform/EngineFixture.h"

namespace flume::testing {

struct JavaCall {
  std::string target;  // class name, or "activity"
  std::string method;
  std::vector<std::string> args;
  bool staticEntry = false;
  bool operator==(const JavaCall&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const JavaCall& c) {
  os << c.target << (c.staticEntry ? "::" : ".") << c.method << "(";
  for (size_t i = 0; i < c.args.size(); ++i) os << (i ? ", " : "") << '"' << c.args[i] << '"';
  return os << ")";
}

class RecordingAndroid : public AndroidBackend {
 public:
  // What to refuse.
  bool failFindClass = false;
  bool failGetStatic = false;
  bool nullActivity = false;
  std::set<std::string> failMethods;  // calls of these methods throw

  std::vector<JavaCall> calls;       // every call that reached the Java side
  std::vector<std::string> steps;    // "class <name>", "static <field>", "call <method>", "release <what>"

  JavaHandle FindClass(const std::string& className) override {
    steps.push_back("class " + className);
    if (failFindClass) throw AndroidJavaException("ClassNotFoundException: " + className);
    return Make(className);
  }
  JavaHandle GetStaticObject(JavaHandle cls, const std::string& field) override {
    steps.push_back("static " + field);
    Check(cls);
    if (failGetStatic) throw AndroidJavaException("NoSuchFieldError: " + field);
    if (nullActivity) return 0;
    return Make("activity");
  }
  void Call(JavaHandle target, const std::string& method, const std::vector<std::string>& args) override {
    steps.push_back("call " + method);
    calls.push_back({Check(target), method, args, false});
    if (failMethods.count(method)) throw AndroidJavaException("NoSuchMethodError: " + method);
  }
  void CallStatic(JavaHandle cls, const std::string& method, const std::vector<std::string>& args) override {
    steps.push_back("call " + method);
    calls.push_back({Check(cls), method, args, true});
    if (failMethods.count(method)) throw AndroidJavaException("NoSuchMethodError: " + method);
  }
  void Release(JavaHandle handle) noexcept override {
    auto it = live.find(handle);
    steps.push_back("release " + (it == live.end() ? std::string("?") : it->second));
    if (it != live.end()) live.erase(it);
  }

  std::map<JavaHandle, std::string> live;  // handles not given back yet
  void Clear() {
    calls.clear();
    steps.clear();
  }

 private:
  JavaHandle Make(const std::string& what) {
    live[next_] = what;
    return next_++;
  }
  std::string Check(JavaHandle h) const {
    auto it = live.find(h);
    if (it == live.end()) ADD_FAILURE() << "use of a released or unknown Java handle " << h;
    return it == live.end() ? "?" : it->second;
  }
  JavaHandle next_ = 1;
};

// Records ad network calls; a test plays the network's part with Report().
class RecordingAdNetwork : public AdNetworkBackend {
 public:
  struct UnitInfo {
    bool banner = false;
    std::string placement;
    int height = 0;
    AdUnitListener* listener = nullptr;
    GameObject* owner = nullptr;
    bool disposed = false;
  };
  std::map<AdUnitHandle, UnitInfo> units;
  std::vector<std::string> ops;  // "create banner 1", "load 1", "show 1 top", "show 1 at 100", ...
  bool interstitialsShow = true;

  AdUnitHandle CreateBanner(const std::string& placementId, int height, AdUnitListener* l) override {
    units[next_] = {true, placementId, height, l};
    ops.push_back("create banner " + std::to_string(next_));
    return next_++;
  }
  AdUnitHandle CreateInterstitial(const std::string& placementId, AdUnitListener* l) override {
    units[next_] = {false, placementId, 0, l};
    ops.push_back("create interstitial " + std::to_string(next_));
    return next_++;
  }
  void RegisterOwner(AdUnitHandle u, GameObject* owner) override {
    units.at(u).owner = owner;
    ops.push_back("register " + std::to_string(u));
  }
  void Load(AdUnitHandle u) override { ops.push_back("load " + std::to_string(u)); }
  void ShowBanner(AdUnitHandle u, AdPosition p) override {
    ops.push_back("show " + std::to_string(u) + " " + AdPositionName(p));
  }
  void ShowBannerAt(AdUnitHandle u, float y) override {
    ops.push_back("show " + std::to_string(u) + " at " + std::to_string(static_cast<int>(y)));
  }
  bool ShowInterstitial(AdUnitHandle u) override {
    ops.push_back("show " + std::to_string(u));
    return interstitialsShow;
  }
  void Dispose(AdUnitHandle u) noexcept override {
    ops.push_back("dispose " + std::to_string(u));
    if (auto it = units.find(u); it != units.end()) it->second.disposed = true;
  }

  // The newest unit that is not disposed of, or 0.
  AdUnitHandle Latest() const {
    for (auto it = units.rbegin(); it != units.rend(); ++it)
      if (!it->second.disposed) return it->first;
    return 0;
  }
  AdUnitListener& L(AdUnitHandle u) { return *units.at(u).listener; }

 private:
  AdUnitHandle next_ = 1;
};

// An engine with the recording Android side installed, and helpers for the
// bridge. The bridge's statics and the process-wide log switch are put back
// after every test.
class BridgeTest : public EngineTest {
 protected:
  RecordingAndroid android;
  Android::ScopedBackend androidScope{&android};

  void TearDown() override {
    AdEmpty::Instance.reset();
    AdEmpty::platform = AdEmpty::platformName::VIVO;
    Debug::SetLogEnabled(true);
  }

  // The bridge object as the scene data makes it: the dialogs under
  // CustomCanvas/Panel, inactive, each with its No and Yes buttons.
  GameObject* MakeBridge(bool withDialogs = true, const std::string& name = "AdEmpty") {
    Ref<GameObject> made;
    Build([&] {
      GameObject* root = Objects::Create(name);
      made = root;
      root->AddComponent<AdEmpty>();
      if (!withDialogs) return;
      GameObject* canvas = Objects::Create("CustomCanvas", root);
      canvas->AddComponent<Canvas>();
      GameObject* panel = Objects::Create("Panel", canvas);
      for (const char* d : {"LoopDialog", "RewardDialog"}) {
        GameObject* dialog = Objects::Create(d, panel);
        for (const char* b : {"Button_No", "Button_Yes"}) {
          GameObject* o = Objects::Create(b, dialog);
          o->AddComponent<UIRect>();
          o->AddComponent<Button>();
        }
        if (std::string(d) == "RewardDialog") Objects::Create("Text_Dialog", dialog)->AddComponent<Text>();
        dialog->SetActive(false);
      }
    });
    return made.get();
  }
  AdEmpty* Bridge() const { return AdEmpty::Instance.get(); }

  // Debug lines traced since the last ClearTrace, written or not.
  std::vector<std::string> Logs() const {
    std::vector<std::string> out;
    for (auto& f : trace.Of("log")) out.push_back(f["text"]);
    return out;
  }
  void ClearTrace() {
    trace.events.clear();
    android.Clear();
  }
  // The activity methods called, in order.
  std::vector<std::string> ActivityMethods() const {
    std::vector<std::string> out;
    for (auto& c : android.calls) out.push_back(c.method);
    return out;
  }
};

}  // namespace flume::testing
