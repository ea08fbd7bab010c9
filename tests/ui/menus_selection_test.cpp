// The character selection: start-up, the press and release of a character
// button, names that select nothing, back.

#include <gtest/gtest.h>

#include "MenusFixture.h"
#include "ads/AdEmpty.h"
#include "platform/Android.h"
#include "ui/LevelSelectionScript.h"

using namespace flume;
using flume::testing::MenusTest;

namespace {

// The Java side as far as the selection needs it: every activity call is
// accepted and reported into the trace, so that its order shows.
class RecordingJava : public AndroidBackend {
 public:
  // The handle values carry no meaning: the calls below ignore the handle they get and record just
  // the method name.
  JavaHandle FindClass(const std::string&) override { return 1; }
  JavaHandle GetStaticObject(JavaHandle, const std::string&) override { return 2; }
  // Instance and static calls leave the same event, so a test sees which method was called but not
  // which way.
  void Call(JavaHandle, const std::string& method, const std::vector<std::string>&) override {
    TraceEvent("java", {{"method", method}});
  }
  void CallStatic(JavaHandle, const std::string& method, const std::vector<std::string>&) override {
    TraceEvent("java", {{"method", method}});
  }
  void Release(JavaHandle) noexcept override {}
};

class Selection : public MenusTest {
 protected:
  LevelSelectionScript* select = nullptr;
  GameObject* rateDialog = nullptr;
  // In the order of the names given to EnterSelection: riders[2] is "Rider3" by default.
  std::vector<Image*> riders;

  // The same screen serves two scenes, reached from the main menu or after a run, and both are
  // built alike. Tests of odd button names pass their own list.
  void EnterSelection(const std::string& scene = "SelectionScene", bool rateDialogActive = true,
                      std::vector<std::string> names = {"Rider1", "Rider2", "Rider3", "Rider4"}) {
    // The pointers of an earlier visit belong to a scene that is gone, and the builder below only
    // appends.
    riders.clear();
    Enter(scene, scene == "SelectionScene" ? 3 : 4, [this, rateDialogActive, names] {
      // Created ahead of the selection script, so that its start-up finds a facade.
      Objects::Create("AdsManager")->AddComponent<AdsManager>();
      GameObject* click = Objects::Create("ButtonSound");
      click->AddComponent<AudioSource>()->clip = "click";
      rateDialog = Objects::Create("RateDialog");
      rateDialog->SetActive(rateDialogActive);
      for (const auto& n : names) riders.push_back(Objects::Create(n)->AddComponent<Image>());
      select = Objects::Create("Select")->AddComponent<LevelSelectionScript>();
      select->rateDialog = rateDialog;
      select->buttonSound = click->GetComponent<AudioSource>();
    });
    Frames(1);
  }
  size_t Clicks() const { return SoundsOn("ButtonSound").size(); }
};

TEST_F(Selection, StartUpCountsTheVisitKeepsTheMusicAndLogsTheEvent) {
  Settings::SetInt("RateCount", 6);
  EnterSelection();
  EXPECT_TRUE(select->adsManager);
  EXPECT_EQ(Settings::GetInt("RateCount"), 7);
  ASSERT_NE(Objects::FindWithTag("Music"), nullptr);
  EXPECT_TRUE(Objects::FindWithTag("Music")->surviveLoads());
  EXPECT_EQ(AdsOps(), (std::vector<std::string>{"LogEvent:Character Selection"}));
  // Entered from the main menu: the rate dialog stays as the scene has it.
  RunFor(1);
  EXPECT_TRUE(rateDialog->activeSelf());

  // Every visit counts, whether or not a run follows.
  select->BackClicked();
  Frames(1);
  EXPECT_EQ(Scenes::activeName(), "MainMenu");
  EnterSelection("LevelSelection");
  // Both scenes raise the same counter: 6 before the test, 7 after the first visit, 8 now.
  EXPECT_EQ(Settings::GetInt("RateCount"), 8);
  // The music from the first visit survived the loads and is reused, not doubled.
  EXPECT_EQ(Objects::FindAllWithTag("Music").size(), 1u);
}

TEST_F(Selection, WithSoundOffNoMusicIsMade) {
  Settings::SetInt("Sfx", 1);
  EnterSelection();
  EXPECT_EQ(Objects::FindWithTag("Music"), nullptr);
  // Press, release and the play step that follows would give three clicks with sound on.
  select->CharacterClicked(riders[0]);
  select->CharacterReleased(riders[0]);
  EXPECT_EQ(Clicks(), 0u);
}

TEST_F(Selection, AfterARunTheRateDialogIsClosedHalfASecondLater) {
  Constansts::isFromGamePlay = true;
  EnterSelection("LevelSelection");
  EXPECT_FALSE(Constansts::isFromGamePlay);
  // Brackets the half second: still open at 0.4 s, closed at 0.55 s.
  RunFor(0.4);
  EXPECT_TRUE(rateDialog->activeSelf());
  RunFor(0.15);
  EXPECT_FALSE(rateDialog->activeSelf());
}

TEST_F(Selection, APressAloneOnlyShowsThePressedLook) {
  EnterSelection();
  trace.events.clear();
  select->CharacterClicked(riders[1]);
  // The pressed look is a partly opaque white; the release sets the alpha back to 0.
  EXPECT_EQ(riders[1]->color, Vec4(1, 1, 1, 0.31f));
  EXPECT_EQ(Clicks(), 1u);
  Frames(2);
  EXPECT_EQ(Scenes::activeName(), "SelectionScene");
  // Storing the character and starting the run belong to the release, so a press without one
  // changes nothing lasting.
  EXPECT_TRUE(Writes("Character").empty());
  EXPECT_TRUE(Logs().empty());
}

TEST_F(Selection, ReleasingStoresTheCharacterAndStartsTheRunThroughTheLoadingScreen) {
  Constansts::adCount = 2;
  Constansts::gameOverCount = 5;
  EnterSelection();
  trace.events.clear();
  select->CharacterClicked(riders[2]);
  select->CharacterReleased(riders[2]);
  EXPECT_EQ(riders[2]->color, Vec4(1, 1, 1, 0));
  // The stored index is the digit in the name minus one: "Rider3" gives 2.
  EXPECT_EQ(Writes("Character"), (std::vector<int>{2}));
  EXPECT_EQ(Logs(), (std::vector<std::string>{"选择角色界面选择角色"}));
  // Press, release and the play step each click.
  EXPECT_EQ(Clicks(), 3u);
  EXPECT_EQ(Constansts::adCount, 3);
  EXPECT_TRUE(Constansts::isFromGamePlay);
  // Starting a run from here sets the failure count back to 1, whatever it was before.
  EXPECT_EQ(Constansts::gameOverCount, 1);
  EXPECT_EQ(Constansts::SceneToLoad, "Level");
  Frames(1);
  EXPECT_EQ(Scenes::activeName(), "LoadingScene");
}

TEST_F(Selection, EveryReleaseAsksTheBridgeForItsNativeAdvertBeforeTheClickAndTheLoad) {
  RecordingJava java;
  // The backend is a local declared before the scope object, so it is destroyed after it and
  // outlives its use.
  Android::ScopedBackend scoped(&java);
  EnterSelection();
  // Created once for both rounds. The second round still expects the bridge's log after a new
  // EnterSelection, so this object has to outlast a scene load.
  Build([] { Objects::Create("AdEmpty")->AddComponent<AdEmpty>(); });
  Frames(1);
  for (AdEmpty::platformName platform : {AdEmpty::platformName::MI, AdEmpty::platformName::VIVO}) {
    SCOPED_TRACE(static_cast<int>(platform));
    // Static and shared by the whole program, which is why the test sets it to VIVO again at its
    // end.
    AdEmpty::platform = platform;
    trace.events.clear();
    select->CharacterReleased(riders[0]);
    std::vector<std::string> order;
    // Java calls, log lines and clicks go into one list, because the order between the three kinds
    // is what is checked.
    for (auto& [e, f] : trace.events) {
      if (e == "java") order.push_back("java:" + f["method"].get<std::string>());
      if (e == "log") order.push_back("log:" + f["text"].get<std::string>());
      if (e == "sound" && f["object"] == "ButtonSound") order.push_back("click");
    }
    // On MI the native advert is shown; elsewhere the bridge only says it is disabled.
    const std::string bridge = platform == AdEmpty::platformName::MI ? "log:ADShowNative" : "log:非小米平台，原生已禁用";
    std::vector<std::string> expected{"log:选择角色界面选择角色", bridge};
    if (platform == AdEmpty::platformName::MI) expected.push_back("java:ADShowNative");
    // Two clicks, not three: no press came first, so they stem from the release and the play step.
    expected.insert(expected.end(), {"click", "click"});
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(SceneLoads().empty()) << "the load comes after, at the end of the frame";
    // The release has asked for a load, so the next round starts from a freshly built selection.
    EnterSelection();
  }
  AdEmpty::platform = AdEmpty::platformName::VIVO;
}

TEST_F(Selection, ANameNotEndingInADigitOneToNineSelectsNothing) {
  // Only the very last character counts: "Rider 3 " fails on its trailing space, and "Rider0"
  // fails because the characters start at 1.
  for (const char* name : {"Rider", "Rider0", "RiderX", "Rider 3 ", "Rider-"}) {
    SCOPED_TRACE(name);
    trace.events.clear();
    Constansts::adCount = 0;
    EnterSelection("SelectionScene", true, {name});
    // Entering the scene leaves events of its own, so the trace is cleared again to keep just
    // those of the release.
    trace.events.clear();
    select->CharacterReleased(riders[0]);
    // The pressed look is removed even when the name is rejected, so the button does not stay
    // highlighted.
    EXPECT_EQ(riders[0]->color, Vec4(1, 1, 1, 0));
    EXPECT_TRUE(Writes("Character").empty());
    EXPECT_EQ(Constansts::adCount, 0);
    EXPECT_FALSE(Constansts::isFromGamePlay);
    ASSERT_EQ(trace.Of("error").size(), 1u);
    // The single error has to contain the rejected name, so that the wrong object can be found.
    EXPECT_NE(trace.Of("error")[0]["text"].get<std::string>().find(name), std::string::npos);
    Frames(1);
    EXPECT_EQ(Scenes::activeName(), "SelectionScene");
  }
}

TEST_F(Selection, CharacterIndexIsTheLastDigitMinusOne) {
  // "Btn19" uses just its 9 and gives 8, so a tenth character could not be told apart by name. A
  // lone "7" is enough to give 6.
  const std::vector<std::pair<std::string, int>> ok{{"Rider1", 0}, {"Rider4", 3}, {"Btn19", 8}, {"7", 6}};
  for (auto& [name, index] : ok) EXPECT_EQ(LevelSelectionScript::CharacterIndexFromName(name), index) << name;
  for (const char* bad : {"", "Rider0", "Rider", "R1x"})
    EXPECT_FALSE(LevelSelectionScript::CharacterIndexFromName(bad).has_value()) << bad;
}

TEST_F(Selection, PlayAndBackLeaveTheScreen) {
  EnterSelection();
  // Play works without a character having been chosen in this visit, and it counts towards the
  // adverts as a release does.
  select->PlayClicked();
  EXPECT_EQ(Constansts::SceneToLoad, "Level");
  EXPECT_EQ(Constansts::adCount, 1);
  Frames(1);
  EXPECT_EQ(Scenes::activeName(), "LoadingScene");
  // Play has left the screen, so it is entered again before Back is tried.
  EnterSelection();
  trace.events.clear();
  select->BackClicked();
  EXPECT_EQ(Clicks(), 1u);
  Frames(1);
  EXPECT_EQ(Scenes::activeName(), "MainMenu");
}

}  // namespace
