// The desktop stand-ins for the phone's pieces: the simulated Android side
// with the real advert bridge, the simulated ad network with the real
// wrappers, and their attachment to a session.

#include <gtest/gtest.h>

#include "ads/AdEmpty.h"
#include "ads/AdvertisingSystem.h"
#include "ads/FBBannerAd.h"
#include "ads/FBInterstitialAd.h"
#include "ads/MyLibCaller.h"
#include "run/Session.h"
#include "run/SessionHooks.h"
#include "standins/AdNetworkStandIn.h"
#include "standins/AndroidStandIn.h"
#include "standins/StandIns.h"
#include "platform/EngineFixture.h"
#include "scenes/AdBridgeScene.h"

namespace flume::testing {
namespace {

using P = AdEmpty::platformName;

// An advert page in a window of another shape than the canvas (21:9, 9:21):
// its backdrop covers the whole window and Close sits in the window's corner.
void ExpectPageCoversWindow(Engine& engine, GameObject& page, Vec2 screen) {
  SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y);
  InputFrame in;
  in.screenSize = screen;
  engine.SetInput(in);
  // Canvas coordinates have their origin in the centre, so half the extent is the top right
  // corner.
  const Vec2 half = UI::CanvasExtent(screen) * 0.5f;
  const UI::Rect back = UI::CanvasRect(*page.FindChild("Backdrop"));
  EXPECT_NEAR(back.size.x, 2 * half.x, 0.05f);
  EXPECT_NEAR(back.size.y, 2 * half.y, 0.05f);
  const UI::Rect close = UI::CanvasRect(*page.FindChild("Close"));
  // 25 units in from the right and the top edge, as on the 9:16 canvas.
  EXPECT_NEAR(half.x - (close.center.x + close.size.x / 2), 25, 0.05f);
  EXPECT_NEAR(half.y - (close.center.y + close.size.y / 2), 25, 0.05f);
  const UI::Rect advert = UI::CanvasRect(*page.FindChild("Advert"));
  EXPECT_NEAR(advert.center.x, 0, 0.05f);
  // The advert keeps its width of 900 and its place in the middle; the backdrop alone takes up the
  // window's shape.
  EXPECT_NEAR(advert.size.x, 900, 0.05f);
}

// An engine whose frames start with the stand-in's Tick, as in a session.
template <class Backend>
class StandInTest : public EngineTest {
 protected:
  // Keeps a reference to the backend, which must therefore outlive the frames that are run. A
  // second call replaces the first, so one backend is ticked at a time.
  void Attach(Backend& b) {
    engine.onFrameStart = [this, &b] { b.Tick(engine); };
  }
  // Converts at 60 frames a second. Adding 0.5 rounds to the nearest frame, so a product that
  // lands just under a whole number does not lose one: 0.2 s gives 12 frames.
  void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
  std::vector<std::string> Logs() const {
    std::vector<std::string> out;
    for (auto& f : trace.Of("log")) out.push_back(f["text"]);
    return out;
  }
  bool Logged(const std::string& line) const {
    auto l = Logs();
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  void TearDown() override {
    // The bridge instance, the platform and the log switch are static and would otherwise carry
    // over into the next test.
    AdEmpty::Instance.reset();
    AdEmpty::platform = P::VIVO;
    Debug::SetLogEnabled(true);
  }
};

// Starts from a bridge that was built in the Boot scene and has come through the load of MainMenu.
class SimulatedAndroidTest : public StandInTest<SimulatedAndroid> {
 protected:
  SimulatedAndroid sim;
  // Declared after sim, so the backend is uninstalled before the object it points to is destroyed.
  Android::ScopedBackend scope{&sim};
  GameObject* bridgeObj = nullptr;
  void SetUp() override {
    Attach(sim);
    Scenes::Register("Boot", 0, [this] { bridgeObj = BuildAdEmptyObject(); });
    Scenes::Register("MainMenu", 1, [] {});
    Scenes::Load("Boot");
    Frames(1);
    Scenes::Load("MainMenu");
    Frames(1);
    // Drops what the start-up traced, so the tests count just their own events.
    trace.events.clear();
  }
  AdEmpty* Bridge() const { return AdEmpty::Instance.get(); }
  // Looks the button up on the current placeholder at each call, and gives null when no
  // placeholder is up.
  Button* Close() const {
    GameObject* p = sim.placeholder();
    return p ? p->FindChild("Close")->GetComponent<Button>() : nullptr;
  }
};

TEST_F(SimulatedAndroidTest, EveryCallIsTracedAndTheCoveringKindsShowAPlaceholder) {
  // A call into the bridge and what the Android side must receive. The method can differ from the
  // C++ name: ADShowMoreExciting arrives as "MoreExciting".
  struct Case {
    std::function<void()> call;
    const char* method;
    std::vector<std::string> args;
    const char* kind;  // placeholder kind, or null
  };
  const std::vector<Case> cases = {
      {&AdvertisingSystem::ADShowKaiPing, "ADShowKaiPing", {}, "splash"},
      {&AdvertisingSystem::ADShowBanner, "ADShowBanner", {}, nullptr},
      {&AdvertisingSystem::ADShowChaPing, "ADShowChaPing", {}, "interstitial"},
      {&AdvertisingSystem::ADShowNative, "ADShowNative", {}, "native"},
      {&AdvertisingSystem::ADShowNative_IntervalTime, "ADShowNative_IntervalTime", {}, "native"},
      {&AdvertisingSystem::ADShowNative_IntervalNumber, "ADShowNative_IntervalNumber", {}, "native"},
      {&AdvertisingSystem::ADShowQuit, "ADShowQuit", {}, "quit"},
      {&AdvertisingSystem::ADShowMoreExciting, "MoreExciting", {}, "moregames"},
      {&AdvertisingSystem::ADShowMobileType, "ADShowMobileType", {}, nullptr},
      {&AdvertisingSystem::YinSiZhengCe, "YinSiZhengCe", {}, "privacy"},
      {[this] { Bridge()->Btn_DisableShowBanner(); }, "DisableShowBanner", {}, nullptr},
      {[this] { Bridge()->Btn_EnableShowBanner(); }, "EnableShowBanner", {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    // Cleared for each row, so the size check below counts this call alone.
    trace.events.clear();
    c.call();
    auto calls = trace.Of("android");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["method"], c.method);
    EXPECT_EQ(calls[0]["args"].get<std::vector<std::string>>(), c.args);
    EXPECT_EQ(calls[0]["target"], "activity");
    // The Java objects used to make the call must be released by the time it returns.
    EXPECT_EQ(sim.liveHandles(), 0u);
    // A null kind means the call covers nothing; such rows go straight to the checks that no
    // placeholder exists.
    if (c.kind) {
      ASSERT_NE(sim.placeholder(), nullptr);
      EXPECT_EQ(sim.placeholderKind(), c.kind);
      EXPECT_EQ(Objects::Find(SimulatedAndroid::kPlaceholderName), sim.placeholder());
      Close()->Click();
      Frames(1);
    }
    EXPECT_EQ(sim.placeholder(), nullptr);
    EXPECT_EQ(Objects::Find(SimulatedAndroid::kPlaceholderName), nullptr);
  }
  EXPECT_TRUE(trace.Of("message").empty()) << "only a rewarded video is answered";
}

TEST_F(SimulatedAndroidTest, APlaceholderCoversWindowsOfEveryShape) {
  AdvertisingSystem::ADShowChaPing();
  ASSERT_NE(sim.placeholder(), nullptr);
  // One window wider than 16:9, one taller than 9:16, and a plain 16:9 one.
  for (const Vec2 screen : {Vec2(2100, 900), Vec2(400, 900), Vec2(1920, 1080)})
    ExpectPageCoversWindow(engine, *sim.placeholder(), screen);
}

TEST_F(SimulatedAndroidTest, APlaceholderOutlivesSceneLoadsAndTheNativeOneClosesOnRequest) {
  Bridge()->ADShowNative(true);
  // Loading a scene clears away its ordinary objects; the placeholder has to stay, and stay
  // active.
  Scenes::Load("MainMenu");
  Frames(2);
  ASSERT_NE(sim.placeholder(), nullptr);
  EXPECT_TRUE(sim.placeholder()->activeInHierarchy());
  Bridge()->ADShowChaPing();  // a newer advert takes the screen
  EXPECT_EQ(sim.placeholderKind(), "interstitial");
  Bridge()->Btn_CloseNativeAd();  // not a native one: stays
  EXPECT_EQ(sim.placeholderKind(), "interstitial");
  // Native again, so this time the same close request applies, and it works without a frame in
  // between.
  Bridge()->ADShowNative(true);
  Bridge()->Btn_CloseNativeAd();
  EXPECT_EQ(sim.placeholder(), nullptr);
}

TEST_F(SimulatedAndroidTest, AVideoWatchedToTheEndPaysAndOneClosedEarlyFails) {
  int granted = 0;
  // The offer only stores the callback and shows the dialog; the Yes button is what starts the
  // video and stops the game's time.
  Bridge()->ShowRewardPanel("观看广告增加金币", [&] { ++granted; });
  bridgeObj->FindChild("CustomCanvas/Panel/RewardDialog/Button_Yes")->GetComponent<Button>()->Click();
  EXPECT_EQ(Time::timeScale(), 0);
  ASSERT_EQ(sim.placeholderKind(), "rewarded");
  Bridge()->ADShowChaPing();  // the video keeps the screen
  EXPECT_EQ(sim.placeholderKind(), "rewarded");
  // Stops half a second short of the end, and the next step of one second passes it by half. Game
  // time is at 0 throughout, so the video's length cannot be counted in scaled time.
  Seconds(SimulatedAndroid::kRewardedVideoSeconds - 0.5);
  EXPECT_EQ(granted, 0);
  EXPECT_EQ(Time::timeScale(), 0) << "frozen while the video plays";
  Seconds(1);
  EXPECT_EQ(granted, 1);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_EQ(sim.placeholder(), nullptr);

  // Adds 10 rather than 1, so a grant from this offer could not be mistaken for a repeat of the
  // first.
  Bridge()->ShowRewardPanel("观看广告增加金币", [&] { granted += 10; });
  bridgeObj->FindChild("CustomCanvas/Panel/RewardDialog/Button_Yes")->GetComponent<Button>()->Click();
  Seconds(1);
  // Closed after one second, before the video has run its length. Time must start again even
  // though nothing is paid.
  Close()->Click();
  Frames(1);
  EXPECT_EQ(granted, 1);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_TRUE(Bridge()->onReward) << "a failed video leaves the offer pending";
  std::vector<std::string> answers;
  for (auto& m : trace.Of("message"))
    if (m["name"] == "ReceiveRewardFromAndroid") answers.push_back(m["name"]);
  // Each video is answered exactly once, the failed one too; without an answer the game would stay
  // frozen.
  EXPECT_EQ(answers.size(), 2u);
}

TEST_F(SimulatedAndroidTest, ThePluginAcceptsInitDaggerAndRefusesWhatItDoesNotKnow) {
  {
    // The block ends the plugin handle's life, so that the count of live handles further down can
    // reach zero.
    AndroidJavaClass plugin(MyLibCaller::kPluginClass);
    EXPECT_NO_THROW(plugin.Call("InitDagger"));
    EXPECT_NO_THROW(plugin.CallStatic("InitDagger"));
    // The name is known but the argument does not fit, so the arguments count as part of the
    // match.
    EXPECT_THROW(plugin.Call("InitDagger", {"x"}), AndroidJavaException);
    EXPECT_THROW(plugin.GetStatic("currentActivity"), AndroidJavaException);
  }
  EXPECT_THROW(AndroidJavaClass("com.example.Nothing"), AndroidJavaException);
  // CallActivity reports a refusal as false, where the raw Java calls above throw.
  EXPECT_FALSE(AdvertisingSystem::CallActivity("ADShowSomethingElse"));
  EXPECT_FALSE(AdvertisingSystem::CallActivity("ADShowReward"));  // needs its award
  EXPECT_TRUE(AdvertisingSystem::CallActivity("ADShowBanner"));
  EXPECT_EQ(sim.liveHandles(), 0u);
  // Three InitDagger calls on the plugin and three CallActivity calls make six. The static field
  // read and the unknown class are not among them.
  EXPECT_EQ(trace.Of("android").size(), 6u) << "refused calls are recorded too";
}

TEST(SimulatedAndroidPlatform, TheStoreIsAnnouncedOnceAtLaunchWithTheTextTheBridgeExpects) {
  const std::vector<std::pair<std::string, P>> cases = {{"MI", P::MI}, {"VIVO", P::VIVO}, {"OPPO", P::OPPO}};
  for (auto& [store, expected] : cases) {
    SCOPED_TRACE(store);
    RecordingTrace trace;
    Engine engine{EngineConfig{.seed = 1, .trace = &trace}};
    SimulatedAndroid sim(store);
    Android::ScopedBackend scope(&sim);
    engine.onFrameStart = [&] { sim.Tick(engine); };
    Scenes::Register("Empty", 5, [] {});
    Scenes::Register("Boot", 0, [] { BuildAdEmptyObject(); });
    Scenes::Load("Empty");
    engine.ApplySceneLoad();
    engine.Frame(1 / 60.0f);  // no bridge yet: nothing to tell
    // Set to something other than the expected store, so the announcement makes a visible change.
    // For VIVO that is MI, for the other two it is VIVO.
    AdEmpty::platform = expected == P::VIVO ? P::MI : P::VIVO;
    const P before = AdEmpty::platform;
    Scenes::Load("Boot");
    engine.Frame(1 / 60.0f);
    // The frame that follows the load request still leaves the old value; the announcement shows
    // after the next one.
    EXPECT_EQ(AdEmpty::platform, before);
    engine.Frame(1 / 60.0f);
    EXPECT_EQ(AdEmpty::platform, expected);
    // The old value is put back by hand, so a second announcement would overwrite it and be seen.
    AdEmpty::platform = before;
    for (int i = 0; i < 5; ++i) engine.Frame(1 / 60.0f);
    EXPECT_EQ(AdEmpty::platform, before) << "once only";
    // This test has no fixture to clean up after it, so the static state is reset here for each
    // store.
    AdEmpty::Instance.reset();
    Debug::SetLogEnabled(true);
  }
  EXPECT_EQ(SimulatedAndroid::PlatformText("MI"), "1");
  EXPECT_EQ(SimulatedAndroid::PlatformText("VIVO"), "2");
  EXPECT_EQ(SimulatedAndroid::PlatformText(""), "");
  AdEmpty::platform = P::VIVO;
}

// The scene's build function fills in obj, banner and inter. Those objects belong to the scene, so
// the pointers must not be used once another scene has replaced it.
class SimulatedNetworkTest : public StandInTest<SimulatedAdNetwork> {
 protected:
  // True makes loads succeed; false, used further down, makes them fail.
  SimulatedAdNetwork sim{true};
  AdNetwork::ScopedBackend scope{&sim};
  GameObject* obj = nullptr;
  FBBannerAd* banner = nullptr;
  FBInterstitialAd* inter = nullptr;
  void SetUp() override {
    Attach(sim);
    Scenes::Register("AdViewScene", 7, [this] {
      obj = Objects::Create("AdNetworks");
      banner = obj->AddComponent<FBBannerAd>();
      banner->bannerID = "b";
      inter = obj->AddComponent<FBInterstitialAd>();
      inter->interID = "i";
    });
    Scenes::Register("Other", 1, [] {});
    Scenes::Load("AdViewScene");
    Frames(1);
  }
  float BannerY() const {
    GameObject* b = Objects::Find(SimulatedAdNetwork::kBannerName);
    // The value for "no banner" lies far off the canvas, so a position check fails instead of
    // reading through null.
    return b ? b->FindChild("Banner")->transform().localPosition().y : -9999;
  }
};

TEST_F(SimulatedNetworkTest, ABannerLoadsAfterAShortDelayAndMovesTopBottomOffset) {
  banner->LoadBanner();
  // Looks 0.1 s before the delay is over and then 0.1 s after it.
  Seconds(SimulatedAdNetwork::kLoadSeconds - 0.1);
  EXPECT_FALSE(banner->isAdLoaded);
  Seconds(0.2);
  EXPECT_TRUE(banner->isAdLoaded);
  EXPECT_TRUE(Logged("Ad view loaded."));
  EXPECT_TRUE(Logged("Ad view logged impression."));
  // Half the height of a banner of 50 points, scaled to canvas units. Positions refer to its
  // centre, so this is its distance from the edge it touches.
  const float half = 50 * SimulatedAdNetwork::kPointScale / 2;
  EXPECT_FLOAT_EQ(BannerY(), kCanvasHeight / 2 - half);
  // From the freshly loaded banner it takes two changes to reach the bottom. The third puts its
  // upper edge 100 points below the top.
  banner->ChangePosition();
  banner->ChangePosition();
  EXPECT_FLOAT_EQ(BannerY(), -kCanvasHeight / 2 + half);
  banner->ChangePosition();
  EXPECT_FLOAT_EQ(BannerY(), kCanvasHeight / 2 - 100 * SimulatedAdNetwork::kPointScale - half);

  Objects::Find(SimulatedAdNetwork::kBannerName)->FindChild("Banner")->GetComponent<Button>()->Click();
  Frames(1);
  EXPECT_TRUE(Logged("Ad view clicked."));
  banner->DestroyBanner();
  Frames(1);
  EXPECT_EQ(Objects::Find(SimulatedAdNetwork::kBannerName), nullptr);
  // Destroying the banner must also release the network's unit, not just take the object off the
  // screen.
  EXPECT_EQ(sim.liveUnits(), 0u);
}

TEST_F(SimulatedNetworkTest, TheBannerLeavesWithItsScene) {
  banner->LoadBanner();
  Seconds(1);
  ASSERT_NE(Objects::Find(SimulatedAdNetwork::kBannerName), nullptr);
  // Nobody calls DestroyBanner here; the scene change alone has to bring about the same release.
  Scenes::Load("Other");
  Frames(2);
  EXPECT_EQ(Objects::Find(SimulatedAdNetwork::kBannerName), nullptr);
  EXPECT_EQ(sim.liveUnits(), 0u);
}

TEST_F(SimulatedNetworkTest, AnInterstitialCoversTheScreenUntilClosedAndTheNextOneLoads) {
  inter->LoadInterstitial();
  Seconds(1);
  ASSERT_TRUE(inter->isLoaded);
  inter->ShowInterstitial();
  // The page is there as soon as Show returns, before a frame has run.
  GameObject* shown = Objects::Find(SimulatedAdNetwork::kInterstitialName);
  ASSERT_NE(shown, nullptr);
  Frames(1);
  EXPECT_TRUE(Logged("Interstitial ad logged impression."));
  shown->FindChild("Close")->GetComponent<Button>()->Click();
  Frames(2);
  EXPECT_EQ(Objects::Find(SimulatedAdNetwork::kInterstitialName), nullptr);
  EXPECT_TRUE(Logged("Interstitial ad clicked.")) << "the closed handler's line";
  // The old advert is used up at once, and the new one needs its loading delay first.
  EXPECT_FALSE(inter->isLoaded);
  Seconds(1);
  EXPECT_TRUE(inter->isLoaded) << "the next one loaded on its own";
  // One unit is left, the freshly loaded one, so the closed advert's unit was released.
  EXPECT_EQ(sim.liveUnits(), 1u);
}

TEST_F(SimulatedNetworkTest, PagesAndBannersFollowTheWindowsShape) {
  inter->LoadInterstitial();
  banner->LoadBanner();
  Seconds(1);
  inter->ShowInterstitial();
  GameObject* shown = Objects::Find(SimulatedAdNetwork::kInterstitialName);
  ASSERT_NE(shown, nullptr);
  for (const Vec2 screen : {Vec2(2100, 900), Vec2(400, 900)}) ExpectPageCoversWindow(engine, *shown, screen);
  // The banner spans the window and keeps to its edge, top or bottom.
  GameObject* strip = Objects::Find(SimulatedAdNetwork::kBannerName)->FindChild("Banner");
  const float height = 50 * SimulatedAdNetwork::kPointScale;
  // The first pass finds the banner at the top, where loading put it, and the second at the
  // bottom.
  for (int position = 0; position < 2; ++position) {
    for (const Vec2 screen : {Vec2(2100, 900), Vec2(400, 900)}) {
      InputFrame in;
      in.screenSize = screen;
      engine.SetInput(in);
      const Vec2 half = UI::CanvasExtent(screen) * 0.5f;
      const UI::Rect r = UI::CanvasRect(*strip);
      EXPECT_NEAR(r.size.x, 2 * half.x, 0.05f);
      // The absolute value lets one check serve both edges: centre plus half the height must reach
      // the edge of the canvas.
      EXPECT_NEAR(std::abs(r.center.y) + height / 2, half.y, 0.05f) << (position == 0 ? "top" : "bottom");
    }
    banner->ChangePosition();
    banner->ChangePosition();  // top, then bottom
  }
}

TEST_F(SimulatedNetworkTest, AnEmptyNetworkFailsEveryLoadWithItsErrorText) {
  SimulatedAdNetwork empty(false);
  // Takes over from the fixture's backend for the rest of the test; the banner and interstitial
  // then load from the failing network.
  AdNetwork::ScopedBackend failing(&empty);
  // Ticks must go to the new network too, or its loads would never finish. The frame callback
  // refers to this local object, so no frame may run after the test body ends.
  Attach(empty);
  banner->LoadBanner();
  inter->LoadInterstitial();
  Seconds(1);
  const std::string error = SimulatedAdNetwork::kFailError;
  EXPECT_TRUE(Logged("Ad view failed to load with error: " + error));
  EXPECT_TRUE(Logged("Interstitial ad failed to load with error: " + error));
  EXPECT_FALSE(banner->isAdLoaded);
  // Showing an advert that never loaded must put nothing on the screen.
  inter->ShowInterstitial();
  EXPECT_EQ(Objects::Find(SimulatedAdNetwork::kInterstitialName), nullptr);
}

TEST(StandInsSession, TheOptionsChooseTheStandInsForTheSessionsLifetime) {
  for (const char* android : {"none", "simulated"}) {
    SCOPED_TRACE(android);
    AppOptions o;
    o.mode = RunMode::Headless;
    o.scene = "AdViewScene";
    o.settingsPath.clear();
    o.seedGiven = true;
    o.android = android;
    o.adNetwork = "fail";
    // The hooks outlast a session, so they are cleared before installing and again at the end of
    // each round; otherwise the second round would still hold those of the first.
    ClearSessionSetupHooks();
    InstallStandIns();
    SessionError err;
    {
      auto s = Session::Create(o, {}, &err);
      ASSERT_TRUE(s) << err.message;
      // "none" must leave Android without a backend, while the advert network gets one in both
      // rounds.
      EXPECT_EQ(Android::backend() != nullptr, std::string(android) == "simulated");
      ASSERT_NE(AdNetwork::backend(), nullptr);
      GameObject* networks = Objects::Find("AdNetworks");
      ASSERT_NE(networks, nullptr);
      networks->GetComponent<FBBannerAd>()->LoadBanner();
      // One second of frames, enough for a load to finish in the tests above, so a false flag
      // means failure and not waiting.
      for (int i = 0; i < 60; ++i) s->Step(1 / 60.0f);
      EXPECT_EQ(networks->GetComponent<FBBannerAd>()->isAdLoaded, false) << "--ad-network fail";
    }
    // The session has to take its backends with it; one left behind would reach into the next
    // round.
    EXPECT_EQ(Android::backend(), nullptr);
    EXPECT_EQ(AdNetwork::backend(), nullptr);
    ClearSessionSetupHooks();
  }
  AdEmpty::Instance.reset();
  Debug::SetLogEnabled(true);
}

}  // namespace
}  // namespace flume::testing
