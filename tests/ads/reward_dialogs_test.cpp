// The bridge's reward and loop dialogs: lookup and wiring, what each button
// does to the time scale, the pending reward and the requests, and the two
// ways of offering a reward.

#include "ads/BridgeFixture.h"

namespace flume::testing {
namespace {

using P = AdEmpty::platformName;

// Drives the advert bridge from outside, by messages sent by method name, button clicks and direct
// calls, then checks what is left: which dialog is open, the time scale, the pending onReward and
// the exact calls recorded by the fake Android. SetUp builds the bridge in the boot scene and
// moves on to an empty menu, so each test starts on a later scene with a clear trace. From there a
// test makes an offer, clicks, and plays Android's part through Answer. ClearTrace separates the
// steps, since the recorded calls add up until it runs.
class RewardDialogsTest : public BridgeTest {
 protected:
  // Null until the Boot builder runs in SetUp. It then outlives the change of scene, and the tests
  // go on using it in the menu.
  GameObject* obj = nullptr;
  void SetUp() override {
    // The bridge lives in the boot screen; the dialogs open over later scenes.
    Scenes::Register("Boot", 0, [this] {
      GameObject* made = MakeBridge();
      if (!obj) obj = made;  // a later one is on its way out
    });
    // Builds nothing, so any dialog found in the menu was carried over from the boot scene.
    Scenes::Register("MainMenu", 1, [] {});
    Scenes::Load("Boot");
    Frames(1);
    Scenes::Load("MainMenu");
    Frames(1);
    ClearTrace();
  }
  // Looked up by path from the bridge's object on each call; the lookup has to find the dialog
  // while it is inactive too, as the closed checks rely on it.
  GameObject* Loop() const { return obj->FindChild("CustomCanvas/Panel/LoopDialog"); }
  GameObject* Reward() const { return obj->FindChild("CustomCanvas/Panel/RewardDialog"); }
  Button* ButtonOf(GameObject* dialog, const char* name) const {
    return dialog->FindChild(name)->GetComponent<Button>();
  }
  // Reaches the bridge by method name with a single string, so the text alone decides whether the
  // reward is paid.
  void Answer(const std::string& text) { Objects::SendMessage(obj, "ReceiveRewardFromAndroid", text); }
};

TEST_F(RewardDialogsTest, TheLoopDialogOpensWithANativeAdvertOnEveryPlatformButNotOnTheBootScreen) {
  for (P p : {P::VIVO, P::MI, P::OPPO}) {
    AdEmpty::platform = p;
    // Closed and cleared in each round, or the dialog left open by the previous platform would
    // satisfy the check for this one.
    Loop()->SetActive(false);
    ClearTrace();
    Objects::SendMessage(obj, "ShowLoopDialog");
    EXPECT_TRUE(Loop()->activeSelf());
    EXPECT_EQ(ActivityMethods(), std::vector<std::string>{"ADShowNative"});
  }
  Loop()->SetActive(false);
  Scenes::Load("Boot");  // the boot screen again (its second bridge goes at once)
  Frames(1);
  ClearTrace();
  Objects::SendMessage(obj, "ShowLoopDialog");
  EXPECT_FALSE(Loop()->activeSelf());
  EXPECT_TRUE(android.calls.empty());
}

TEST_F(RewardDialogsTest, LoopNoClosesAndAsksForAnInterstitialLoopYesFreezesAndDropsThePendingReward) {
  Objects::SendMessage(obj, "ShowLoopDialog");
  ClearTrace();
  ButtonOf(Loop(), "Button_No")->Click();
  EXPECT_FALSE(Loop()->activeSelf());
  EXPECT_EQ(ActivityMethods(), std::vector<std::string>{"ADShowChaPing"});
  EXPECT_EQ(Time::timeScale(), 1);

  bool earlier = false;
  // Planted as the pending action, so that an answer reaching it would set the flag.
  Bridge()->onReward = [&] { earlier = true; };
  Objects::SendMessage(obj, "ShowLoopDialog");
  ClearTrace();
  ButtonOf(Loop(), "Button_Yes")->Click();
  EXPECT_FALSE(Loop()->activeSelf());
  EXPECT_EQ(Time::timeScale(), 0);
  // Compares the whole list, so a second request would fail here as well as a wrong argument.
  EXPECT_EQ(android.calls, (std::vector<JavaCall>{{"activity", "ADShowReward", {"Reward"}, false}}));
  EXPECT_EQ(Logs(), std::vector<std::string>{"ADShowReward:Reward"});
  // Lets frames pass without an answer, to show that nothing run per frame lifts the freeze.
  Frames(3);
  EXPECT_EQ(Time::timeScale(), 0) << "frozen until Android answers";
  Answer("Reward");
  EXPECT_FALSE(earlier) << "the loop dialog's reward runs nothing";
  EXPECT_FALSE(Bridge()->onReward);
  EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(RewardDialogsTest, RewardDialogWithATextWaitsForItsButtons) {
  int granted = 0;
  Bridge()->ShowRewardPanel("观看广告增加金币", [&] { ++granted; });
  EXPECT_TRUE(Reward()->activeSelf());
  EXPECT_EQ(Reward()->FindChild("Text_Dialog")->GetComponent<Text>()->text, "观看广告增加金币");
  EXPECT_TRUE(android.calls.empty()) << "nothing asked before the player answers";

  // No: closed, an interstitial instead, and the action stays pending.
  ButtonOf(Reward(), "Button_No")->Click();
  EXPECT_FALSE(Reward()->activeSelf());
  EXPECT_EQ(ActivityMethods(), std::vector<std::string>{"ADShowChaPing"});
  EXPECT_TRUE(Bridge()->onReward);
  EXPECT_EQ(Time::timeScale(), 1);

  // Yes on the next offer: frozen, asked, and paid on "Reward" only.
  Bridge()->ShowRewardPanel("观看广告免费复活", [&] { granted += 10; });
  ClearTrace();
  ButtonOf(Reward(), "Button_Yes")->Click();
  EXPECT_FALSE(Reward()->activeSelf());
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_EQ(ActivityMethods(), std::vector<std::string>{"ADShowReward"});
  // A refusal lifts the freeze but does not use up the action, which is why the later "Reward"
  // still pays.
  Answer("fail");
  EXPECT_EQ(granted, 0);
  EXPECT_EQ(Time::timeScale(), 1);
  Answer("Reward");
  // The two offers add different amounts: 10 means only the second ran, where 1 would mean the
  // first and 11 both.
  EXPECT_EQ(granted, 10);
}

TEST_F(RewardDialogsTest, AnEmptyTextAsksAtOnceWithoutADialogOrAFreeze) {
  int granted = 0;
  Bridge()->ShowRewardPanel("", [&] { ++granted; });
  EXPECT_FALSE(Reward()->activeSelf());
  EXPECT_EQ(android.calls, (std::vector<JavaCall>{{"activity", "ADShowReward", {"Reward"}, false}}));
  EXPECT_EQ(Time::timeScale(), 1);
  // Near misses in case, trailing space and prefix: the answer must equal "Reward" exactly. None
  // of them uses up the action, as the next answer still pays once.
  for (const char* other : {"reward", "Reward ", "failReward"}) Answer(other);
  EXPECT_EQ(granted, 0);
  Answer("Reward");
  EXPECT_EQ(granted, 1);
}

TEST_F(RewardDialogsTest, AnOfferByTextOpensTheDialogAsksAtOnceAndPaysNothingButItsTrace) {
  Objects::SendMessage(obj, "ShowRewardPanel", "今天观看广告解锁角色和观看广告增加金币");
  EXPECT_TRUE(Reward()->activeSelf()) << "stays open behind the advert";
  EXPECT_EQ(Reward()->FindChild("Text_Dialog")->GetComponent<Text>()->text,
            "今天观看广告解锁角色和观看广告增加金币");
  EXPECT_EQ(ActivityMethods(), std::vector<std::string>{"ADShowReward"});
  EXPECT_EQ(Time::timeScale(), 1);
  Answer("Reward");
  auto rewards = trace.Of("reward");
  ASSERT_EQ(rewards.size(), 1u);
  // The text names the character phrase first and the coin phrase second, yet the coin phrase is
  // reported, so position in the text does not count.
  EXPECT_EQ(rewards[0]["offer"], "观看广告增加金币") << "the first phrase in table order wins";
}

TEST(RewardOffers, TheFirstPhraseInTableOrderThatTheTextContainsIsTheOffer) {
  const std::vector<std::pair<std::string, const char*>> cases = {
      {"观看广告增加金币", "观看广告增加金币"},
      {"x观看广告增加生命值y", "观看广告增加生命值"},
      {"观看广告解锁地图 观看广告增加钻石", "观看广告增加钻石"},
      {"观看广告解锁皮肤", "观看广告解锁皮肤"},
      {"观看广告免费复活", "观看广告免费复活"},
      {"观看广告解锁格子", "观看广告解锁格子"},
      {"观看广告解锁角色", "观看广告解锁角色"},
      {"观看广告解锁地图", "观看广告解锁地图"},
      {"观看广告", nullptr},
      {"", nullptr}};
  for (auto& [text, offer] : cases) {
    const char* got = AdEmpty::MatchOffer(text);
    // Null becomes "-" on both sides, so the contents are compared and not the pointers. The bare
    // "观看广告" gives null because the text must contain a whole phrase, not just its beginning.
    EXPECT_EQ(got ? std::string(got) : "-", offer ? std::string(offer) : "-") << text;
  }
}

TEST_F(RewardDialogsTest, ButtonsAreWiredOnceWhateverTheDialogsAreOpenedBy) {
  for (int i = 0; i < 3; ++i) {
    Objects::SendMessage(obj, "ShowLoopDialog");
    Bridge()->ShowRewardPanel("观看广告增加金币", [] {});
  }
  // Both dialogs were opened three times above; wiring at each opening would give a count of 3.
  for (GameObject* d : {Loop(), Reward()})
    for (const char* b : {"Button_No", "Button_Yes"}) EXPECT_EQ(ButtonOf(d, b)->clickHandlerCount(), 1u);
  EXPECT_EQ(Bridge()->LoopDialog(), Loop());
  EXPECT_EQ(Bridge()->RewardDialog(), Reward());
}

TEST_F(RewardDialogsTest, AnyBridgeWorksOnTheDialogsOfTheLiveOne) {
  // A bridge that is not Instance (about to destroy itself) still reaches the live one's dialogs.
  AdEmpty* stray = nullptr;
  Build([&] {
    GameObject* o = Objects::Create("Stray");
    o->SetActive(false);  // not awake: never became Instance
    stray = o->AddComponent<AdEmpty>();
  });
  ASSERT_NE(stray, Bridge());
  EXPECT_EQ(stray->RewardDialog(), Reward());
  EXPECT_EQ(stray->m_Canvas(), obj->FindChild("CustomCanvas"));
  stray->ShowRewardPanel("观看广告增加金币", [] {});
  EXPECT_TRUE(Reward()->activeSelf());
  // The action lands on the live bridge, the one whose buttons and answers will use it, and the
  // stray keeps nothing.
  EXPECT_TRUE(Bridge()->onReward);
  EXPECT_FALSE(stray->onReward);
}

TEST_F(RewardDialogsTest, YesWithNoWayToAndroidUnfreezesAtOnceAndKeepsTheActionPending) {
  int granted = 0;
  Bridge()->ShowRewardPanel("观看广告增加金币", [&] { ++granted; });
  {
    // Takes the Android backend away for this block only; the recording one is needed again below.
    Android::ScopedBackend none(nullptr);
    ButtonOf(Reward(), "Button_Yes")->Click();
    EXPECT_EQ(Time::timeScale(), 1) << "no answer can come, so the game must not stay frozen";
    Objects::SendMessage(obj, "ShowLoopDialog");
    ButtonOf(Loop(), "Button_Yes")->Click();
    EXPECT_EQ(Time::timeScale(), 1);
  }
  // The other way to fail: a backend is present but the call itself fails. The outcome must be the
  // same, unfrozen and unpaid.
  android.failMethods = {"ADShowReward"};
  // Offered afresh, so the pending action checked below does not depend on what the earlier clicks
  // left.
  Bridge()->ShowRewardPanel("观看广告增加金币", [&] { ++granted; });
  ButtonOf(Reward(), "Button_Yes")->Click();
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_TRUE(Bridge()->onReward);
  EXPECT_EQ(granted, 0);
}

// Skips the boot scene and the dialogs that RewardDialogsTest sets up, so the test can make a
// bridge without them.
class BareBridgeTest : public BridgeTest {};

TEST_F(BareBridgeTest, WithoutDialogsNothingIsWiredAndTheCanvasFallsBackToTheTaggedOne) {
  Scenes::Register("Menu", 1, [] {});
  Scenes::Load("Menu");
  Frames(1);
  GameObject* obj = MakeBridge(false);
  EXPECT_EQ(Bridge()->LoopDialog(), nullptr);
  EXPECT_EQ(Bridge()->RewardDialog(), nullptr);
  EXPECT_EQ(Bridge()->DialogText(), nullptr);
  EXPECT_EQ(Bridge()->m_Canvas(), nullptr);
  ClearTrace();
  Objects::SendMessage(obj, "ShowLoopDialog");  // still asks for the native advert
  Objects::SendMessage(obj, "ShowRewardPanel", "观看广告增加金币");
  Objects::SendMessage(obj, "Btn_No");
  // One request for each message, in the order sent: a missing dialog stops neither the handlers
  // nor their requests.
  EXPECT_EQ(ActivityMethods(), (std::vector<std::string>{"ADShowNative", "ADShowReward", "ADShowChaPing"}));
  EXPECT_TRUE(trace.Of("error").empty());

  GameObject* tagged = nullptr;
  Build([&] {
    tagged = Objects::Create("SomeCanvas");
    tagged->SetTag("CustomCanvas");
  });
  // The same call gave null before the tagged object existed, so a failed lookup must not be
  // remembered.
  EXPECT_EQ(Bridge()->m_Canvas(), tagged);
}

}  // namespace
}  // namespace flume::testing
