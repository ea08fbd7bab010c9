// The ad network wrappers over a recording network: what they create, load
// and show, what each report of the network does, and the messages they send
// to their own object; the video shells and the ad test panel.

#include "ads/AdsManager.h"
#include "ads/BridgeFixture.h"
#include "ads/FBBannerAd.h"
#include "ads/FBInterstitialAd.h"
#include "ads/TestScript.h"
#include "ads/VideoAdsRewardedButton.h"
#include "ads/VideoAdsScript.h"

namespace flume::testing {
namespace {

// Hears the one report that no script of the game handles.
class NotLoadedProbe : public Script {
 public:
  int count = 0;
  // Ties the message name to Hit, so each "FBInterstitialFailed" sent to this object raises count
  // by one. The tests read count to learn that a show was refused.
  const MessageTable& Messages() const override {
    static const MessageTable t{On("FBInterstitialFailed", &NotLoadedProbe::Hit)};
    return t;
  }
  void Hit() { ++count; }
};

// Puts the facade, both wrappers and the probe on one object, because the wrappers send their
// messages to the object they sit on. A test then sees a report either as a facade call in the
// trace or as a count on the probe.
class WrappersTest : public BridgeTest {
 protected:
  RecordingAdNetwork net;
  // Declared after net and so destroyed before it: the backend scope ends while the recorder it
  // points to still exists.
  AdNetwork::ScopedBackend netScope{&net};
  GameObject* obj = nullptr;
  FBBannerAd* banner = nullptr;
  FBInterstitialAd* inter = nullptr;
  NotLoadedProbe* probe = nullptr;

  // Both ids are set inside Build, ahead of any load, since the wrappers pass them on as the
  // placement when they create a unit.
  void SetUp() override {
    // On the facade's object, so that the reports reach it.
    Build([&] {
      obj = Objects::Create("AdsManager");
      obj->AddComponent<AdsManager>();
      banner = obj->AddComponent<FBBannerAd>();
      banner->bannerID = "banner-id";
      inter = obj->AddComponent<FBInterstitialAd>();
      inter->interID = "inter-id";
      probe = obj->AddComponent<NotLoadedProbe>();
    });
  }
  // Takes the "op" of each "ads" record in trace order. A message that reached the facade shows up
  // under its own name, so the list tells both which reports arrived and in what order.
  std::vector<std::string> FacadeOps() const {
    std::vector<std::string> out;
    for (auto& f : trace.Of("ads")) out.push_back(f["op"]);
    return out;
  }
  // Forgets the recorded steps but leaves net.units alone. Unit numbers therefore run on, and a
  // unit made before the call can still report afterwards.
  void Clear() {
    ClearTrace();
    net.ops.clear();
  }
};

// One call makes a unit, ties it to the object and starts the load, in that order. The unit is
// registered before the load, so its owner is known by the time an answer can come.
TEST_F(WrappersTest, LoadBannerCreatesOneStandardViewForItsObjectAndLoadsIt) {
  banner->LoadBanner();
  ASSERT_EQ(net.units.size(), 1u);
  const auto& u = net.units.begin()->second;
  EXPECT_TRUE(u.banner);
  EXPECT_EQ(u.placement, "banner-id");
  EXPECT_EQ(u.height, 50);
  EXPECT_EQ(u.owner, obj);
  EXPECT_EQ(net.ops, (std::vector<std::string>{"create banner 1", "register 1", "load 1"}));
  // Custom is the position before anything has been shown. Asking for a load must not change it,
  // because ChangePosition works out its next step from this value.
  EXPECT_EQ(banner->currentAdViewPosition, AdPosition::Custom);
  EXPECT_FALSE(banner->isAdLoaded);
  banner->LoadBanner();  // a view exists: nothing
  EXPECT_EQ(net.units.size(), 1u);
}

// The success report itself puts the banner on screen; no separate show call is needed. It also
// sets isAdLoaded and sends "BannerLoaded" to the object, where the facade hears it.
TEST_F(WrappersTest, ABannerThatLoadsShowsAtTheTopAndReports) {
  banner->LoadBanner();
  Clear();
  net.L(1).OnAdLoaded();
  EXPECT_EQ(Logs(), std::vector<std::string>{"Ad view loaded."});
  EXPECT_EQ(net.ops, std::vector<std::string>{"show 1 top"});
  EXPECT_TRUE(banner->isAdLoaded);
  EXPECT_EQ(banner->currentAdViewPosition, AdPosition::Custom) << "the load does not move the cycle";
  EXPECT_EQ(FacadeOps(), std::vector<std::string>{"BannerLoaded"});
  Clear();
  net.L(1).OnAdImpression();
  net.L(1).OnAdClicked();
  EXPECT_EQ(Logs(), (std::vector<std::string>{"Ad view logged impression.", "Ad view clicked."}));
}

// The cycle has three steps. From Custom the four calls give top, bottom, an offset of 100 and top
// again, so the fourth ends where the first did. The first change repeats the top position the
// load already used, because showing on load leaves currentAdViewPosition at Custom.
TEST_F(WrappersTest, ChangePositionCyclesTopBottomOffsetFromWhereverItIs) {
  banner->ChangePosition();  // no view yet: nothing
  EXPECT_TRUE(net.ops.empty());
  banner->LoadBanner();
  net.L(1).OnAdLoaded();
  Clear();
  for (int i = 0; i < 4; ++i) banner->ChangePosition();
  EXPECT_EQ(net.ops, (std::vector<std::string>{"show 1 top", "show 1 bottom", "show 1 at 100", "show 1 top"}));
  EXPECT_EQ(banner->currentAdViewPosition, AdPosition::Top);
}

// What blocks a second load is the existence of adView, not whether it loaded. After a failure
// only DestroyBanner clears the way: it disposes unit 1, and the next LoadBanner creates unit 2.
TEST_F(WrappersTest, AFailedBannerKeepsItsViewUntilDestroyed) {
  banner->LoadBanner();
  Clear();
  net.L(1).OnAdFailed("No fill");
  EXPECT_EQ(Logs(), std::vector<std::string>{"Ad view failed to load with error: No fill"});
  EXPECT_EQ(FacadeOps(), std::vector<std::string>{"OnFBBannerFailed"});
  ASSERT_TRUE(banner->adView);
  banner->LoadBanner();
  EXPECT_EQ(net.units.size(), 1u) << "no retry while the failed view is there";
  Clear();
  banner->DestroyBanner();
  EXPECT_EQ(net.ops, std::vector<std::string>{"dispose 1"});
  EXPECT_FALSE(banner->adView);
  EXPECT_FALSE(banner->isAdLoaded);
  EXPECT_EQ(Logs(), std::vector<std::string>{"AdViewTest was destroyed!"});
  banner->LoadBanner();
  EXPECT_EQ(net.units.size(), 2u);
  Clear();
  // Two destroys give two log lines but one dispose: the first empties adView, and the second
  // finds nothing to dispose and still logs.
  banner->DestroyBanner();
  banner->DestroyBanner();  // no view: still says so
  EXPECT_EQ(Logs(), std::vector<std::string>(2, "AdViewTest was destroyed!"));
  EXPECT_EQ(net.ops, std::vector<std::string>{"dispose 2"});
}

TEST_F(WrappersTest, TheBannerGoesWithItsObject) {
  banner->LoadBanner();
  net.L(1).OnAdLoaded();
  // Destruction is carried out by the frame that follows, hence Frames(1) before the check.
  Objects::Destroy(obj);
  Frames(1);
  EXPECT_TRUE(net.units.at(1).disposed) << "nothing left on screen calling into a destroyed script";
}

// An ad is good for one showing. Of the two shows after the load, the first uses the ad and clears
// isLoaded, and the second is refused with a message. With the refusal before any load, the probe
// ends at 2.
TEST_F(WrappersTest, AnInterstitialShowsOnceAfterEachLoad) {
  inter->ShowInterstitial();  // before any load
  EXPECT_EQ(probe->count, 1);
  inter->LoadInterstitial();
  EXPECT_EQ(net.ops, (std::vector<std::string>{"create interstitial 1", "register 1", "load 1"}));
  EXPECT_EQ(net.units.at(1).placement, "inter-id");
  EXPECT_EQ(net.units.at(1).owner, obj);
  Clear();
  net.L(1).OnAdLoaded();
  EXPECT_EQ(Logs(), std::vector<std::string>{"Interstitial ad loaded."});
  EXPECT_TRUE(inter->isLoaded);
  inter->ShowInterstitial();
  inter->ShowInterstitial();
  EXPECT_EQ(net.ops, std::vector<std::string>{"show 1"});
  EXPECT_FALSE(inter->isLoaded);
  EXPECT_EQ(probe->count, 2);
  Clear();
  net.L(1).OnAdImpression();
  net.L(1).OnAdClicked();
  EXPECT_EQ(Logs(), (std::vector<std::string>{"Interstitial ad logged impression.", "Interstitial ad clicked."}));
}

// Shows that a close starts the next load without a call from outside, so an interstitial can be
// ready again as soon as the network answers for unit 2.
TEST_F(WrappersTest, ClosingAnInterstitialLoadsTheNextAtOnce) {
  inter->LoadInterstitial();
  net.L(1).OnAdLoaded();
  inter->ShowInterstitial();
  Clear();
  net.L(1).OnAdClosed();  // the handler replaces the very unit that reports
  EXPECT_EQ(Logs(), std::vector<std::string>{"Interstitial ad clicked."});
  // The replacement is created before the old unit is disposed, and it is registered and loaded
  // after that. Unit 1 is still inside its own close report while this happens, so the report must
  // not rely on unit 1 once the handler has run.
  EXPECT_EQ(net.ops, (std::vector<std::string>{"create interstitial 2", "dispose 1", "register 2", "load 2"}));
  EXPECT_FALSE(inter->isLoaded);
  net.L(2).OnAdLoaded();
  EXPECT_TRUE(inter->isLoaded);
}

// A failure leaves isLoaded false, so the later show takes the refused path and the probe counts
// it. Unlike a close, a failure creates no new unit; the caller has to ask for the next load.
TEST_F(WrappersTest, AFailedInterstitialReportsAndWaitsForTheNextLoad) {
  inter->LoadInterstitial();
  Clear();
  net.L(1).OnAdFailed("Network error");
  EXPECT_EQ(Logs(), std::vector<std::string>{"Interstitial ad failed to load with error: Network error"});
  EXPECT_EQ(FacadeOps(), std::vector<std::string>{"OnInterstitialFailed"});
  EXPECT_EQ(net.units.size(), 1u) << "no retry on its own";
  inter->ShowInterstitial();
  EXPECT_EQ(probe->count, 1);
}

// LoadInterstitial differs from LoadBanner here: it replaces a unit even when that one is loaded
// and unshown. isLoaded has to drop with it, or a show would go to a unit that has nothing yet.
TEST_F(WrappersTest, ReloadingReplacesTheInterstitialAndDestroyDisposesTheLastOne) {
  inter->LoadInterstitial();
  net.L(1).OnAdLoaded();
  inter->LoadInterstitial();  // no check for an existing one
  EXPECT_TRUE(net.units.at(1).disposed);
  EXPECT_FALSE(inter->isLoaded) << "the new one has not loaded";
  Clear();
  Objects::Destroy(obj);
  Frames(1);
  // Unit 1 was already disposed by the reload, so the end of the object disposes unit 2 alone.
  EXPECT_EQ(net.ops, std::vector<std::string>{"dispose 2"});
  // The banner shares the object but never had a view, and it adds no line of its own when the
  // object goes.
  EXPECT_EQ(Logs(), std::vector<std::string>{"InterstitialAdTest was destroyed!"});
}

TEST_F(WrappersTest, NextSceneOpensTheAdTestScreen) {
  Scenes::Register("AdViewScene", 7, [] {});
  inter->NextScene();
  // The scene change happens in the next frame, not inside NextScene.
  Frames(1);
  EXPECT_EQ(Scenes::activeName(), "AdViewScene");
}

TEST_F(WrappersTest, WithoutANetworkEveryLoadFailsAtOnceWithAnErrorText) {
  // Hides the recording network for the rest of this test, so both loads run with no backend at
  // all.
  AdNetwork::ScopedBackend none(nullptr);
  banner->LoadBanner();
  inter->LoadInterstitial();
  // No frame has run since the loads: the failures are reported from within the load calls,
  // through the same log lines and messages as a network's refusal.
  EXPECT_EQ(Logs(), (std::vector<std::string>{
                        std::string("Ad view failed to load with error: ") + AdNetwork::kNoNetworkError,
                        std::string("Interstitial ad failed to load with error: ") + AdNetwork::kNoNetworkError}));
  EXPECT_EQ(FacadeOps(), (std::vector<std::string>{"OnFBBannerFailed", "OnInterstitialFailed"}));
  // After such a failure the other calls must still be harmless. Changing position does nothing,
  // and showing is refused with the usual message.
  banner->ChangePosition();
  inter->ShowInterstitial();
  EXPECT_EQ(probe->count, 1);
  banner->DestroyBanner();
  // The recorder stayed empty, which proves that the inner scope really replaced it.
  EXPECT_TRUE(net.ops.empty());
}

// Neither shell reaches the facade: after both have been asked to show, the trace holds no "ads"
// record.
TEST_F(BridgeTest, TheVideoShellsHaveNothingToShow) {
  VideoAdsScript* video = nullptr;
  VideoAdsRewardedButton *empty = nullptr, *zoned = nullptr;
  Build([&] {
    GameObject* o = Objects::Create("Video");
    video = o->AddComponent<VideoAdsScript>();
    empty = o->AddComponent<VideoAdsRewardedButton>();
    // An empty string is set on purpose, as opposed to no value. The first frame turns it into an
    // absent value, while the filled zone of the other button is left as it is.
    empty->zoneId = std::string();
    zoned = Objects::Create("Zoned")->AddComponent<VideoAdsRewardedButton>();
    zoned->zoneId = "rewardedVideo";
  });
  EXPECT_FALSE(video->IsAdAvailable());
  Frames(1);
  video->ShowAd(&video->gameObject(), true);
  empty->ShowAd();
  EXPECT_FALSE(video->IsAdAvailable());
  EXPECT_FALSE(empty->zoneId.has_value()) << "an empty zone becomes absent";
  EXPECT_EQ(zoned->zoneId, "rewardedVideo");
  // 250 is the reward the button starts with; nothing in the test sets it.
  EXPECT_EQ(empty->rewardQty, 250);
  EXPECT_TRUE(trace.Of("ads").empty());
}

// Each button of the panel maps to one facade call, so the recorded list can be compared whole.
// "RequestBanner" stands there twice: once from the panel's own start-up during Frames(1) and once
// from LoadBanner.
TEST_F(BridgeTest, TheTestPanelDrivesTheFacade) {
  TestScript* panel = nullptr;
  Build([&] {
    GameObject* facade = Objects::Create("AdsManager");
    auto* ads = facade->AddComponent<AdsManager>();
    panel = Objects::Create("TestPanel")->AddComponent<TestScript>();
    panel->adsManager = ads;
  });
  Frames(1);
  panel->LoadBanner();
  panel->ShowBanner();
  panel->HideBanner();
  panel->LoadInterstitial();
  panel->ShowInterstitial();
  // This button asks through ShowVideoNetworkAd and passes the panel's own object as the sender,
  // recorded by its name "TestPanel", with true as the second argument.
  panel->ShowVideAd();
  std::vector<std::pair<std::string, std::vector<std::string>>> ops;
  for (auto& f : trace.Of("ads")) ops.emplace_back(f["op"], f["args"].get<std::vector<std::string>>());
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"RequestBanner", {}},  // before its first frame
      {"RequestBanner", {}},           {"ShowBanner", {}},
      {"HideBanner", {}},              {"RequestAdmobInterstitial", {}},
      {"ShowAdmobInterstitial", {}},   {"ShowVideoNetworkAd", {"TestPanel", "true"}}};
  EXPECT_EQ(ops, expected);
  panel->adsManager.reset();  // a panel left without a facade does nothing
  panel->ShowVideAd();
  // The trace was not cleared, so an unchanged length of seven means the last call added nothing.
  EXPECT_EQ(trace.Of("ads").size(), expected.size());
}

}  // namespace
}  // namespace flume::testing
