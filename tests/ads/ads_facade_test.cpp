// The inert ads facade: every call is reported and has no effect, no video is
// ever available, and a stand-in can take its place on the "AdsManager" object.

#include <functional>

#include "ads/AdsManager.h"
#include "platform/EngineFixture.h"

namespace flume::testing {
namespace {

// Makes the facade from its registered template instead of adding the component by hand, so each
// test also depends on the template carrying an AdsManager.
class AdsFacadeTest : public EngineTest {
 protected:
  GameObject* obj = nullptr;
  AdsManager* ads = nullptr;
  void SetUp() override {
    Templates::Register("Prefabs/AdsManager", AdsManagerTemplate());
    obj = Objects::Instantiate(Templates::Load("Prefabs/AdsManager"));
    ads = obj->GetComponent<AdsManager>();
  }
  // Pairs each recorded operation with its arguments as text, in call order. Objects appear by
  // name, booleans as "true" or "false", and a function as "<callback>".
  std::vector<std::pair<std::string, std::vector<std::string>>> Calls() const {
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    for (auto& f : trace.Of("ads")) out.emplace_back(f["op"], f["args"].get<std::vector<std::string>>());
    return out;
  }
  // Checks that the facade's public state is still at its starting values. The last two matter
  // most: neither a sender nor a success callback may be kept, since no video will ever complete
  // to use them.
  void ExpectUntouched() const {
    EXPECT_FALSE(ads->isRequestedRewardedVideo);
    EXPECT_FALSE(ads->isBannerFailed);
    EXPECT_FALSE(ads->isBannerLoaded);
    EXPECT_EQ(ads->videoAdCount, 0);
    EXPECT_FALSE(ads->callSender);
    EXPECT_FALSE(ads->onVideoSuccessEvent);
  }
};

TEST_F(AdsFacadeTest, TemplateMakesTheNamedFacadeThatDoesNothingOnItsOwn) {
  ASSERT_NE(ads, nullptr);
  EXPECT_EQ(obj->name(), "AdsManager");
  EXPECT_EQ(Objects::Find("AdsManager"), obj);
  // Several frames pass so that a call made at start-up or in a later update would show in the
  // trace.
  Frames(5);
  EXPECT_TRUE(Calls().empty());
  ExpectUntouched();
}

TEST_F(AdsFacadeTest, EveryOperationIsReportedWithItsArgumentsAndChangesNothing) {
  GameObject* dialog = Objects::Create("WatchVideoDialog");
  // Set only by the callback handed to ShowVideoNetworkAd, so it stays false as long as the facade
  // never runs that callback.
  bool videoDone = false;
  struct Case {
    std::function<void()> call;
    std::string op;
    std::vector<std::string> args;
  };
  // The two LogEvent rows show that text is recorded unchanged, double space and empty string
  // included. ShowChartboost appears with and without an argument, because the two forms are
  // recorded differently: no arguments against "false".
  const std::vector<Case> cases = {
      {[&] { ads->LogEvent("Level  Failed"); }, "LogEvent", {"Level  Failed"}},
      {[&] { ads->LogEvent(""); }, "LogEvent", {""}},
      {[&] { ads->RequestBanner(); }, "RequestBanner", {}},
      {[&] { ads->ShowBanner(); }, "ShowBanner", {}},
      {[&] { ads->HideBanner(); }, "HideBanner", {}},
      {[&] { ads->DestroyBanner(); }, "DestroyBanner", {}},
      {[&] { ads->OnAdMobBannerFailed(); }, "OnAdMobBannerFailed", {}},
      {[&] { ads->LoadFBBanner(); }, "LoadFBBanner", {}},
      {[&] { ads->DestroyFBBanner(); }, "DestroyFBBanner", {}},
      {[&] { ads->RequestAdmobInterstitial(); }, "RequestAdmobInterstitial", {}},
      {[&] { ads->ShowAdmobInterstitial(); }, "ShowAdmobInterstitial", {}},
      {[&] { ads->RequestFBInterstitial(); }, "RequestFBInterstitial", {}},
      {[&] { ads->ShowFBInterstitial(); }, "ShowFBInterstitial", {}},
      {[&] { ads->ShowHZInterstitial(); }, "ShowHZInterstitial", {}},
      {[&] { ads->ShowNativeAd(); }, "ShowNativeAd", {}},
      {[&] { ads->DismissNativeAd(); }, "DismissNativeAd", {}},
      {[&] { ads->ShowVideoAd(); }, "ShowVideoAd", {}},
      {[&] { ads->ShowRewardedVideoAd(dialog); }, "ShowRewardedVideoAd", {"WatchVideoDialog"}},
      {[&] { ads->ShowVideoNetworkAd(dialog, true); }, "ShowVideoNetworkAd", {"WatchVideoDialog", "true"}},
      {[&] { ads->ShowVideoNetworkAd([&] { videoDone = true; }, false); },
       "ShowVideoNetworkAd",
       {"<callback>", "false"}},
      {[&] { ads->CallBackMethod(true); }, "CallBackMethod", {"true"}},
      {[&] { ads->RequestChartboost(); }, "RequestChartboost", {}},
      {[&] { ads->ShowChartboost(); }, "ShowChartboost", {}},
      {[&] { ads->ShowChartboost(false); }, "ShowChartboost", {"false"}},
      {[&] { ads->ShowInterstitialAd(); }, "ShowInterstitialAd", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    // Emptied for each case, so that the comparison below demands exactly one record from the
    // call.
    trace.events.clear();
    c.call();
    EXPECT_EQ(Calls(), (std::vector<std::pair<std::string, std::vector<std::string>>>{{c.op, c.args}}));
    // This query is itself recorded, so it has to come after the comparison of Calls().
    EXPECT_FALSE(ads->IsVideoNetworkAdAvailable());
  }
  // Leaves time for a delayed completion to arrive, had the facade started one.
  Frames(120);
  EXPECT_FALSE(videoDone);  // no video ever completes
  ExpectUntouched();
  // The last record is the query from the final round of the loop: 120 idle frames added no call
  // after it.
  EXPECT_EQ(Calls().back().first, "IsVideoNetworkAdAvailable");
}

// These are the names the banner and interstitial wrappers send to their own object. Each must
// arrive as one recorded call without an engine error, and must leave flags such as isBannerLoaded
// unset.
TEST_F(AdsFacadeTest, WrapperReportsAreAcceptedAsMessages) {
  Frames(1);
  for (const char* m : {"BannerLoaded", "OnFBBannerFailed", "OnInterstitialFailed"}) {
    SCOPED_TRACE(m);
    trace.events.clear();
    Objects::SendMessage(obj, m);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].first, m);
    EXPECT_EQ(trace.Of("error").size(), 0u);
  }
  ExpectUntouched();
}

// A facade that does have a video, as a test of the continue offer would use:
// put it on an object named "AdsManager" and the callers' lookup finds it.
class VideoAdsManager : public AdsManager {
 public:
  int bannersLoaded = 0;
  // Replaces the base version entirely, so this query leaves no record in the trace, unlike the
  // facade's own.
  bool IsVideoNetworkAdAvailable() override { return true; }
  // The class adds no message table. A sent "BannerLoaded" gets here because the inherited table
  // calls a virtual method.
  void BannerLoaded() override { ++bannersLoaded; }
};

TEST_F(AdsFacadeTest, StandInTakesTheFacadesPlace) {
  Objects::Destroy(obj);
  // The old facade has to be gone before the lookup below, or two objects would answer to the name
  // "AdsManager".
  Frames(1);
  GameObject* other = Objects::Create("AdsManager");
  auto* stand = other->AddComponent<VideoAdsManager>();
  AdsManager* found = Objects::Find("AdsManager")->GetComponent<AdsManager>();
  ASSERT_EQ(found, stand);
  EXPECT_TRUE(found->IsVideoNetworkAdAvailable());
  Objects::SendMessage(other, "BannerLoaded");
  EXPECT_EQ(stand->bannersLoaded, 1);
}

}  // namespace
}  // namespace flume::testing
