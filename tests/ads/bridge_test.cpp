// The advert bridge's calls into the Android activity and the plugin, its
// platform switching, the reward answer, its start-up, and the small scripts
// GameOver, plat and MyLibCaller.

#include <functional>

#include "ads/AdvertisingSystem.h"
#include "ads/GameOver.h"
#include "ads/MyLibCaller.h"
#include "ads/plat.h"
#include "ads/BridgeFixture.h"

namespace flume::testing {
namespace {

using P = AdEmpty::platformName;

// Runs each static request through the same path: write the line, fetch the activity, call the
// method, release. The line and the method name can differ: ADShowMoreExciting calls
// "MoreExciting", and ADShowQuit writes no line at all.
TEST_F(BridgeTest, EveryActivityCallWritesItsLineCallsItsMethodAndReleasesBothHandles) {
  struct Case {
    std::function<void()> call;
    const char* line;  // null: no debug line
    const char* method;
    std::vector<std::string> args;
  };
  // In the reward rows the text is joined to the line after a colon and also passed as the
  // argument. An empty text is still passed, giving "ADShowReward:" and one empty argument.
  const std::vector<Case> cases = {
      {[] { AdvertisingSystem::ADShowKaiPing(); }, "ADShowKaiPing", "ADShowKaiPing", {}},
      {[] { AdvertisingSystem::ADShowBanner(); }, "ADShowBanner", "ADShowBanner", {}},
      {[] { AdvertisingSystem::ADShowReward("Reward"); }, "ADShowReward:Reward", "ADShowReward", {"Reward"}},
      {[] { AdvertisingSystem::ADShowReward(""); }, "ADShowReward:", "ADShowReward", {""}},
      {[] { AdvertisingSystem::ADShowNative(); }, "ADShowNative", "ADShowNative", {}},
      {[] { AdvertisingSystem::ADShowNative_IntervalTime(); }, "ADShowNative_IntervalTime",
       "ADShowNative_IntervalTime", {}},
      {[] { AdvertisingSystem::ADShowNative_IntervalNumber(); }, "ADShowNative_IntervalNumber",
       "ADShowNative_IntervalNumber", {}},
      {[] { AdvertisingSystem::ADShowChaPing(); }, "ADShowChaPing", "ADShowChaPing", {}},
      {[] { AdvertisingSystem::ADShowQuit(); }, nullptr, "ADShowQuit", {}},
      {[] { AdvertisingSystem::ADShowMoreExciting(); }, "ADShowMoreExciting", "MoreExciting", {}},
      {[] { AdvertisingSystem::ADShowMobileType(); }, "ADShowMobileType", "ADShowMobileType", {}},
      {[] { AdvertisingSystem::YinSiZhengCe(); }, "YinSiZhengCe", "YinSiZhengCe", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    // Empties the recorded Java calls and steps too; without that, the count of one below would
    // fail from the second case on.
    ClearTrace();
    c.call();
    EXPECT_EQ(Logs(), c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    ASSERT_EQ(android.calls.size(), 1u);
    EXPECT_EQ(android.calls[0], (JavaCall{"activity", c.method, c.args, false}));
    // Handles go back in the reverse of the order they were taken: first the activity, then the
    // player class it was read from.
    EXPECT_EQ(android.steps, (std::vector<std::string>{"class " + std::string(Android::kPlayerClass),
                                                        "static currentActivity",
                                                        "call " + std::string(c.method), "release activity",
                                                        "release " + std::string(Android::kPlayerClass)}));
    EXPECT_TRUE(android.live.empty());
  }
}

// These three exist only as methods of the bridge object. The close button logs "CloseNativeAd"
// but calls "DestroyNativeAd", so the line alone does not tell which Java method ran.
TEST_F(BridgeTest, TheBridgesOwnBannerAndNativeButtonsCallTheActivity) {
  AdEmpty* bridge = MakeBridge()->GetComponent<AdEmpty>();
  struct Case {
    void (AdEmpty::*op)();
    const char* line;
    const char* method;
  };
  for (const Case& c : {Case{&AdEmpty::Btn_DisableShowBanner, "DisableShowBanner", "DisableShowBanner"},
                        Case{&AdEmpty::Btn_EnableShowBanner, "EnableShowBanner", "EnableShowBanner"},
                        Case{&AdEmpty::Btn_CloseNativeAd, "CloseNativeAd", "DestroyNativeAd"}}) {
    ClearTrace();
    (bridge->*c.op)();
    EXPECT_EQ(Logs(), std::vector<std::string>{c.line});
    EXPECT_EQ(android.calls, (std::vector<JavaCall>{{"activity", c.method, {}, false}}));
  }
  EXPECT_TRUE(android.live.empty());
}

// Breaks the path at each stage in turn. The caller sees only a false result: nothing is thrown,
// logged or reported, and whatever handles were taken before the break are released.
TEST_F(BridgeTest, FailuresOnTheJavaSideAreSwallowedAndEveryHandleIsGivenBack) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    // Only the missing method gets as far as a recorded call, so it expects 1. The other three
    // stop while the activity is still being fetched and expect 0.
    size_t callsReached;
  };
  const std::vector<Case> cases = {
      {"no such class", [&] { android.failFindClass = true; }, 0},
      {"no such field", [&] { android.failGetStatic = true; }, 0},
      {"no activity", [&] { android.nullActivity = true; }, 0},
      {"no such method", [&] { android.failMethods = {"ADShowReward"}; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh recorder drops the previous case's failure setting. It is assigned in place, so the
    // object keeps its address.
    android = RecordingAndroid{};
    c.arrange();
    ClearTrace();
    EXPECT_NO_THROW(EXPECT_FALSE(AdvertisingSystem::ADShowReward("Reward")));
    // The line is written before Java is approached, which is why it appears even though the call
    // fails.
    EXPECT_EQ(Logs(), std::vector<std::string>{"ADShowReward:Reward"});  // and nothing about the failure
    EXPECT_EQ(android.calls.size(), c.callsReached);
    EXPECT_TRUE(android.live.empty());
    EXPECT_TRUE(trace.Of("error").empty());
  }
  // No Java side at all, as away from a phone.
  Android::ScopedBackend none(nullptr);
  EXPECT_NO_THROW(AdvertisingSystem::ADShowChaPing());
  // With no backend, the shared entry point answers false, the same as for a failed call.
  EXPECT_FALSE(AdvertisingSystem::CallActivity("ADShowChaPing"));
}

// Only the bridge's own methods look at the platform. A native request with false goes out on MI
// alone, and with true it goes out everywhere. An interstitial request turns into a native one on
// OPPO. The static forms pass straight through on any platform tried here.
TEST_F(BridgeTest, RequestsAdaptToTheStorePlatform) {
  AdEmpty* bridge = MakeBridge()->GetComponent<AdEmpty>();
  struct Case {
    P platform;
    std::function<void()> call;
    std::vector<std::string> methods;
    std::vector<std::string> lines;
  };
  // apply is copied because the returned function outlives this call; held by reference, it would
  // refer to a parameter that no longer exists.
  auto native = [&](bool apply) { return [&, apply] { bridge->ADShowNative(apply); }; };
  auto chaPing = [&] { bridge->ADShowChaPing(); };
  // On OPPO a plain native request is refused, yet the converted interstitial goes out as native,
  // so the conversion does not fall under that refusal. Its own line comes second, after the one
  // written by the native request.
  const std::vector<Case> cases = {
      {P::VIVO, native(false), {}, {"非小米平台，原生已禁用"}},
      {P::OPPO, native(false), {}, {"非小米平台，原生已禁用"}},
      {P::MI, native(false), {"ADShowNative"}, {"ADShowNative"}},
      {P::VIVO, native(true), {"ADShowNative"}, {"ADShowNative"}},
      {P::OPPO, native(true), {"ADShowNative"}, {"ADShowNative"}},
      {P::VIVO, chaPing, {"ADShowChaPing"}, {"ADShowChaPing"}},
      {P::MI, chaPing, {"ADShowChaPing"}, {"ADShowChaPing"}},
      {P::OPPO, chaPing, {"ADShowNative"}, {"ADShowNative", "OPPO平台插屏自动转化为原生"}},
      {P::OPPO, [] { AdEmpty::ADShowChaPing_Static(); }, {"ADShowChaPing"}, {"ADShowChaPing"}},
      {P::VIVO, [] { AdEmpty::ADShowNative_Static(); }, {"ADShowNative"}, {"ADShowNative"}},
      {P::OPPO, [] { AdEmpty::ADShowNative_Static(); }, {"ADShowNative"}, {"ADShowNative"}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    // platform is static and shared by all bridges, so each row sets its own value instead of
    // inheriting the last one.
    AdEmpty::platform = cases[i].platform;
    ClearTrace();
    cases[i].call();
    EXPECT_EQ(ActivityMethods(), cases[i].methods);
    EXPECT_EQ(Logs(), cases[i].lines);
  }
}

// Pairs each instance method with its static twin and expects the same Java method from both, so
// one round must record the name exactly twice.
TEST_F(BridgeTest, TheOtherRequestsGoStraightThroughInBothForms) {
  AdEmpty* bridge = MakeBridge()->GetComponent<AdEmpty>();
  AdEmpty::platform = P::OPPO;  // none of these looks at it
  struct Case {
    std::function<void()> instance, statik;
    const char* method;
  };
  const std::vector<Case> cases = {
      {[&] { bridge->ADShowKaiPing(); }, &AdEmpty::ADShowKaiPing_Static, "ADShowKaiPing"},
      {[&] { bridge->ADShowBanner(); }, &AdEmpty::ADShowBanner_Static, "ADShowBanner"},
      {[&] { bridge->ADShowNative_IntervalTime(); }, &AdEmpty::ADShowNative_IntervalTime_Static,
       "ADShowNative_IntervalTime"},
      {[&] { bridge->ADShowNative_IntervalNumber(); }, &AdEmpty::ADShowNative_IntervalNumber_Static,
       "ADShowNative_IntervalNumber"},
      {[&] { bridge->ADShowQuit(); }, &AdEmpty::ADShowQuit_Static, "ADShowQuit"},
      {[&] { bridge->ADShowMoreExciting(); }, &AdEmpty::ADShowMoreExciting_Static, "MoreExciting"},
      {[&] { bridge->ADShowMobileType(); }, &AdEmpty::ADShowMobileType_Static, "ADShowMobileType"},
      {[&] { bridge->YinSiZhengCe(); }, &AdEmpty::YinSiZhengCe_Static, "YinSiZhengCe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    ClearTrace();
    c.instance();
    c.statik();
    EXPECT_EQ(ActivityMethods(), (std::vector<std::string>{c.method, c.method}));
  }
  // Cleared first, so that finding it true afterwards can only be the work of ADShowReward.
  bridge->AdTag = false;
  ClearTrace();
  bridge->ADShowReward("Reward");
  EXPECT_TRUE(bridge->AdTag);
  EXPECT_EQ(android.calls, (std::vector<JavaCall>{{"activity", "ADShowReward", {"Reward"}, false}}));
}

TEST_F(BridgeTest, ChangePlatformReadsOneAsMiTwoAsVivoAndAnythingElseAsOppo) {
  GameObject* obj = MakeBridge();
  EXPECT_EQ(AdEmpty::CurrentPlateform(), P::VIVO);  // before Android has said anything
  // The match is on the whole text: "12", " 1" and "1 " all fall to OPPO, and so do an empty text
  // and the names "OPPO" and "MI". Only the bare digits "1" and "2" select something else.
  const std::vector<std::pair<std::string, P>> cases = {
      {"1", P::MI}, {"2", P::VIVO}, {"", P::OPPO},   {"0", P::OPPO}, {"3", P::OPPO},
      {"2", P::VIVO}, {"OPPO", P::OPPO}, {"MI", P::OPPO}, {" 1", P::OPPO}, {"1 ", P::OPPO},
      {"12", P::OPPO}};
  for (auto& [text, expected] : cases) {
    AdEmpty::platform = text == "2" ? P::MI : P::VIVO;  // never already the expected value by chance
    Objects::SendMessage(obj, "ChangePlatform", text);  // as Android sends it
    EXPECT_EQ(AdEmpty::CurrentPlateform(), expected) << '"' << text << '"';
  }
}

// Two effects of one answer are kept apart. The time scale returns to 1 whatever the text says,
// while the reward is paid only for exactly "Reward".
TEST_F(BridgeTest, OnlyExactlyRewardGrantsAndEveryAnswerUnfreezesTheGame) {
  GameObject* obj = MakeBridge();
  AdEmpty* bridge = Bridge();
  int granted = 0;
  // Near misses in case, spacing and added text, along with a plain failure and an empty answer.
  for (const char* answer : {"reward", "Reward ", " Reward", "failReward", "Rewardfail", "fail", "", "REWARD"}) {
    SCOPED_TRACE(answer);
    // Set anew in each round, so the one left pending after the loop belongs to the last answer.
    bridge->onReward = [&] { ++granted; };
    Time::SetTimeScale(0);
    Objects::SendMessage(obj, "ReceiveRewardFromAndroid", answer);
    EXPECT_EQ(granted, 0);
    EXPECT_TRUE(bridge->onReward) << "the action stays pending";
    EXPECT_EQ(Time::timeScale(), 1);
  }
  // The pending action from before pays out on a later success, once.
  Time::SetTimeScale(0);
  Objects::SendMessage(obj, "ReceiveRewardFromAndroid", "Reward");
  EXPECT_EQ(granted, 1);
  // The action is used up by the payout; otherwise the second "Reward" below would raise granted
  // to 2.
  EXPECT_FALSE(bridge->onReward);
  EXPECT_EQ(Time::timeScale(), 1);
  Time::SetTimeScale(0);
  Objects::SendMessage(obj, "ReceiveRewardFromAndroid", "Reward");  // nothing pending: time only
  EXPECT_EQ(granted, 1);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_TRUE(trace.Of("error").empty());
}

TEST_F(BridgeTest, ARewardActionThatAsksAgainKeepsItsNewRequestAndOneThatThrowsStillUnfreezes) {
  GameObject* obj = MakeBridge();
  AdEmpty* bridge = Bridge();
  int second = 0;
  // The outer action stores a new one in the very field it was called from. The handler therefore
  // has to empty the field before it runs the action; clearing it afterwards would erase the new
  // request, and second would stay 0.
  bridge->onReward = [&] { bridge->onReward = [&] { ++second; }; };
  Objects::SendMessage(obj, "ReceiveRewardFromAndroid", "Reward");
  ASSERT_TRUE(bridge->onReward);
  Objects::SendMessage(obj, "ReceiveRewardFromAndroid", "Reward");
  EXPECT_EQ(second, 1);

  // The time scale must be restored even when the action throws, or the game would stay frozen at
  // 0. The exception still gets out to the engine, which records one error.
  bridge->onReward = [] { throw std::runtime_error("reward went wrong"); };
  Time::SetTimeScale(0);
  Objects::SendMessage(obj, "ReceiveRewardFromAndroid", "Reward");
  EXPECT_EQ(Time::timeScale(), 1);
  ASSERT_EQ(trace.Of("error").size(), 1u);  // reported by the engine, not lost
}

// Only one bridge may live. The first registers itself and survives scene loads; a later one finds
// it there and asks for its own destruction while being created.
TEST_F(BridgeTest, TheFirstBridgeStaysAndLaterOnesDestroyThemselves) {
  GameObject* first = MakeBridge();
  EXPECT_EQ(Logs(), (std::vector<std::string>{"awake()...", "赋值自身instance"}));
  EXPECT_EQ(Bridge(), first->GetComponent<AdEmpty>());
  EXPECT_TRUE(first->surviveLoads());

  ClearTrace();
  // Made during a frame, as scene data is; it goes at the end of that frame.
  Ref<GameObject> second;
  bool made = false;
  // The hook runs at the start of each frame from now on, so made limits it to a single extra
  // bridge, also during the later Frames calls.
  engine.onFrameStart = [&] {
    if (made) return;
    made = true;
    second = MakeBridge();
    // The request is already visible inside the frame, although the object itself still exists
    // until the frame ends.
    EXPECT_TRUE(second && second->destroyRequested());
  };
  Frames(1);
  EXPECT_EQ(Logs(), (std::vector<std::string>{"awake()...", "销毁自身"}));
  EXPECT_TRUE(made);
  // The Ref reads as empty once its object is destroyed, so this shows that the second bridge is
  // really gone.
  EXPECT_FALSE(second);
  // Inside a frame, as when a scene holding a bridge loads again.
  Scenes::Register("Boot", 0, [] { Objects::Create("AdEmpty")->AddComponent<AdEmpty>(); });
  Scenes::Load("Boot");
  Frames(2);
  int bridges = 0;
  // Counts root objects that carry a bridge. The one made by loading "Boot" must have removed
  // itself by now, or the sum would be 2.
  for (GameObject* r : engine.roots()) bridges += r->GetComponent<AdEmpty>() != nullptr;
  EXPECT_EQ(bridges, 1) << "only the first bridge is left";
  EXPECT_EQ(Bridge(), first->GetComponent<AdEmpty>());
  EXPECT_EQ(Objects::Find("AdEmpty"), first);
  // Scene loads keep the first.
  Scenes::Register("Other", 3, [] {});
  Scenes::Load("Other");
  Frames(1);
  EXPECT_EQ(Bridge(), first->GetComponent<AdEmpty>());
}

// The switch happens at the bridge's first frame, not at creation, so lines written while it is
// being created still come out. Later lines are kept in the trace and marked as not written, which
// lets tests go on checking them.
TEST_F(BridgeTest, BeforeItsFirstFrameTheBridgeSwitchesTheLogOffButTheTraceKeepsEveryLine) {
  Debug::Log("before");
  MakeBridge();
  EXPECT_TRUE(Debug::LogEnabled()) << "still on while the object is only created";
  EXPECT_FALSE(Bridge()->AdTag);
  Frames(1);
  EXPECT_FALSE(Debug::LogEnabled());
  EXPECT_TRUE(Bridge()->AdTag) << "Init ran";
  AdvertisingSystem::ADShowChaPing();
  auto logs = trace.Of("log");
  // The four are "before", two from the bridge's creation and one from the request after the
  // switch. Only the last falls after the log went off.
  ASSERT_EQ(logs.size(), 4u);
  EXPECT_EQ(logs[0]["text"], "before");
  EXPECT_EQ(logs[1]["text"], "awake()...");
  EXPECT_EQ(logs[2]["text"], "赋值自身instance");
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(logs[i]["written"].get<bool>());
  EXPECT_EQ(logs[3]["text"], "ADShowChaPing");
  EXPECT_FALSE(logs[3]["written"].get<bool>());
}

// The plugin call is made when the script starts, so one frame is enough. It goes to the plugin
// class and not to the activity, and its handles must be returned as well.
TEST_F(BridgeTest, MyLibCallerInitialisesThePluginThroughItsInstanceEntry) {
  Build([] { Objects::Create("Lib")->AddComponent<MyLibCaller>(); });
  Frames(1);
  EXPECT_EQ(android.calls,
            (std::vector<JavaCall>{{"com.mylib.pexraplugin.AndroidPlugin", "InitDagger", {}, false}}));
  EXPECT_TRUE(android.live.empty());
  EXPECT_TRUE(trace.Of("error").empty());
}

// Unlike the activity calls, which swallow their failures, this one lets the failure out of Start,
// and the engine reports it under the script's name.
TEST_F(BridgeTest, AFailingInitDaggerReachesTheEnginesReportOfFailingScripts) {
  for (bool noJavaSide : {false, true}) {
    SCOPED_TRACE(noJavaSide);
    ClearTrace();
    android.failMethods = {"InitDagger"};
    // The first round has a Java side whose method fails, the second has none. Both have to end in
    // the same kind of report.
    Android::ScopedBackend scope(noJavaSide ? nullptr : &android);
    Build([] { Objects::Create("Lib")->AddComponent<MyLibCaller>(); });
    Frames(1);
    auto errors = trace.Of("error");
    // One error in each round: the object left over from the first round does not run its Start
    // again in the second.
    ASSERT_EQ(errors.size(), 1u);
    const std::string text = errors[0]["text"];
    EXPECT_NE(text.find("MyLibCaller.Start"), std::string::npos) << text;
    EXPECT_TRUE(android.live.empty()) << "the class handle is released on the way out";
  }
}

TEST_F(BridgeTest, GameOverAsksForAnInterstitialEveryTimeItsObjectBecomesActive) {
  MakeBridge();
  GameObject* dialog = nullptr;
  Build([&] {
    dialog = Objects::Create("LevelFailedDialog");
    dialog->AddComponent<GameOver>();
    // Switched off while still inside Build, so the dialog begins hidden, as a dialog does before
    // the level is lost.
    dialog->SetActive(false);
  });
  ClearTrace();
  dialog->SetActive(true);
  // GameOver writes its own line first and then goes through the bridge, which adds the second.
  EXPECT_EQ(Logs(), (std::vector<std::string>{"游戏结束", "ADShowChaPing"}));
  dialog->SetActive(false);
  // The change of platform proves that GameOver uses the bridge's instance method: the second
  // request arrives as "ADShowNative", whereas the static form would have sent "ADShowChaPing"
  // again.
  AdEmpty::platform = P::OPPO;
  dialog->SetActive(true);
  EXPECT_EQ(ActivityMethods(), (std::vector<std::string>{"ADShowChaPing", "ADShowNative"}));
}

// The bridge is optional for this script: without one it skips the request, with no Java call and
// no error.
TEST_F(BridgeTest, GameOverWithoutABridgeOnlyLogs) {
  Build([] { Objects::Create("LevelFailedDialog")->AddComponent<GameOver>(); });
  Frames(1);
  EXPECT_EQ(Logs(), std::vector<std::string>{"游戏结束"});
  EXPECT_TRUE(android.calls.empty());
  EXPECT_TRUE(trace.Of("error").empty());
}

TEST_F(BridgeTest, PlatHidesItsObjectUnlessTheStoreIsOppo) {
  MakeBridge();
  // Each part of the test needs a new object, because plat only ever hides one and does not bring
  // it back.
  auto make = [&] {
    GameObject* o = nullptr;
    Build([&] {
      o = Objects::Create("OppoOnly");
      o->AddComponent<plat>();
    });
    return o;
  };
  // OPPO: stays, and keeps checking, so a later switch away still hides it.
  AdEmpty::platform = P::OPPO;
  GameObject* shown = make();
  ClearTrace();
  Frames(3);
  EXPECT_TRUE(shown->activeSelf());
  EXPECT_TRUE(Logs().empty());
  AdEmpty::platform = P::MI;
  // Three frames but one line: hiding the object also stops the script on it, so the check does
  // not run a second time.
  Frames(3);
  EXPECT_FALSE(shown->activeSelf());
  EXPECT_EQ(Logs(), std::vector<std::string>{"成功设置"}) << "once: the check stops with the object";

  for (P p : {P::VIVO, P::MI}) {
    AdEmpty::platform = p;
    GameObject* o = make();
    ClearTrace();
    Frames(2);
    EXPECT_FALSE(o->activeSelf());
    EXPECT_EQ(Logs(), std::vector<std::string>{"成功设置"});
  }
}

TEST_F(BridgeTest, PlatWithoutItsObjectSaysSoEveryFrame) {
  AdEmpty::platform = P::OPPO;
  plat* p = nullptr;
  Build([&] { p = Objects::Create("OppoOnly")->AddComponent<plat>(); });
  Frames(1);
  // Takes away the reference to the object that plat would hide, while the script and its own
  // object stay alive and keep updating.
  p->thisSceneObject.reset();
  AdEmpty::platform = P::VIVO;  // would hide it, if it still had its object
  ClearTrace();
  Frames(3);
  // One line for each of the three frames. Nothing gets hidden, so nothing stops the script from
  // checking again.
  EXPECT_EQ(Logs(), std::vector<std::string>(3, "获取不到游戏对象"));
  // plat acts on thisSceneObject and does not fall back on the object it sits on, which therefore
  // stays active although the platform is not OPPO.
  EXPECT_TRUE(p->gameObject().activeSelf());
}

}  // namespace
}  // namespace flume::testing
