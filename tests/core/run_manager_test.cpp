// The run manager's start-up: the ads facade, the chosen character, the help
// or the countdown, the camera approach and the start of the ride.

#include <functional>
#include <map>

#include "Fixtures.h"
#include "ads/AdsManager.h"
#include "core/CountDownScript.h"
#include "core/GameManagerScript.h"
#include "core/HelpScript.h"
#include "core/ScoreScript.h"
#include "core/SlideScript.h"

namespace flume::testing::runcore {
namespace {

// Builds a small gameplay scene around a GameManagerScript and keeps pointers to its parts.
// Settings such as "Help" and "Character" must be stored before the scene's first frame, since the
// manager picks its start-up route and rider from them.
class RunManagerTest : public CoreTest {
 protected:
  GameManagerScript* gm = nullptr;
  std::vector<Rider> riders;
  ScoreScript* score = nullptr;
  GameObject* help = nullptr;
  GameObject* countDown = nullptr;
  GameObject* hud = nullptr;
  GameObject* slide = nullptr;
  GameObject* firstPatch = nullptr;

  // Registered before any scene is built, because the manager may create its facade from this
  // template while Build is still running.
  RunManagerTest() { Templates::Register("Prefabs/AdsManager", AdsManagerTemplate()); }

  // The gameplay scene's pieces that the run manager works with.
  void MakeLevel(int helpPages = 5, int countdownSteps = 4) {
    Build([&] {
      for (int i = 0; i < 3; ++i) riders.push_back(MakeRider("Rider" + std::to_string(i + 1), 8, false));
      help = Objects::Create("Help");
      for (int i = 0; i < helpPages; ++i) Objects::Create("Page" + std::to_string(i), help)->SetActive(false);
      help->AddComponent<HelpScript>();
      // The overlays start switched off and are shown by the manager, so their reveal is timed
      // from that moment and not from the building of the scene.
      help->SetActive(false);
      countDown = Objects::Create("CountDown");
      for (int i = 0; i < countdownSteps; ++i)
        Objects::Create(std::to_string(3 - i), countDown)->SetActive(false);
      countDown->AddComponent<CountDownScript>();
      countDown->SetActive(false);
      hud = Objects::Create("GamePlayUI");
      hud->SetActive(false);
      GameObject* scoreObj = Objects::Create("Score");
      score = scoreObj->AddComponent<ScoreScript>();
      score->scoreText = Objects::Create("ScoreText", scoreObj)->AddComponent<Text>();
      score->highScoreText = Objects::Create("HighScoreText", scoreObj)->AddComponent<Text>();
      slide = Objects::Create("Slide");
      firstPatch = Objects::Create("Patch", slide);
      firstPatch->AddComponent<SlideScript>();
      StraightPath("Path", firstPatch);

      // Created last, when the objects its fields refer to already exist.
      GameObject* manager = Objects::Create("GameManager");
      gm = manager->AddComponent<GameManagerScript>();
      // Keeps the order of riders, so a stored "Character" of i selects riders[i].
      for (auto& r : riders) gm->characters.push_back(&r.root->transform());
      gm->scoreScript = score;
      gm->help = help;
      gm->countDown = countDown;
      gm->gameplayUI = hud;
      gm->slide = &slide->transform();
    });
  }

  // Runs 60-fps frames for `seconds` from the scene's first frame and
  // returns the game time at which each watched condition first held.
  std::map<std::string, double> Timeline(double seconds,
                                         const std::map<std::string, std::function<bool()>>& watch) {
    std::map<std::string, double> first;
    Frame();
    const double t0 = engine.time().time;
    // A condition is no longer evaluated once its time is recorded. Lambdas that also set a flag
    // therefore sample it up to and including the frame in which they first hold, and not after.
    auto look = [&] {
      for (auto& [name, holds] : watch)
        if (!first.count(name) && holds()) first[name] = engine.time().time - t0;
    };
    // Looks once before time moves on, so whatever the first frame already brought about is
    // recorded at 0.
    look();
    while (engine.time().time - t0 < seconds) {
      Frame();
      look();
    }
    return first;
  }
};

// Expected times: help at 0 s, countdown at 6 s, HUD at 10 s, game started at 11 s and the rider
// moving at 11.5 s. The tolerance of one and a half frames allows for events landing on frame
// boundaries.
TEST_F(RunManagerTest, FirstLaunchShowsTheHelpForSixSecondsThenTheCountdown) {
  MakeLevel();
  const Rider& rider = riders[0];
  bool countdownBeforeHelpOff = false;
  bool countdownWithHud = false;
  const auto t = Timeline(13, {
      {"help on", [&] { return help->activeSelf(); }},
      {"help off", [&] { return !help->activeSelf(); }},
      {"countdown on", [&] {
         // Catches an overlap in the very frame where the countdown appears; the help must already
         // be off by then.
         countdownBeforeHelpOff |= countDown->activeSelf() && help->activeSelf();
         return countDown->activeSelf();
       }},
      {"hud on", [&] {
         // The same check for the next handover: the countdown must be gone in the frame that
         // first shows the HUD.
         countdownWithHud |= hud->activeSelf() && countDown->activeSelf();
         return hud->activeSelf();
       }},
      {"started", [] { return Constansts::isGameStarted; }},
      {"moving", [&] { return rider.mover->moving(); }},
      {"page 3", [&] { return help->child(3)->activeSelf(); }},
  });
  EXPECT_NEAR(t.at("help on"), 0, 1e-9);
  EXPECT_NEAR(t.at("help off"), 6, 1.5 * kDt);
  EXPECT_NEAR(t.at("countdown on"), 6, 1.5 * kDt);
  EXPECT_FALSE(countdownBeforeHelpOff);
  EXPECT_FALSE(countdownWithHud);
  EXPECT_NEAR(t.at("hud on"), 10, 1.5 * kDt);
  EXPECT_NEAR(t.at("started"), 11, 1.5 * kDt);
  EXPECT_NEAR(t.at("moving"), 11.5, 1.5 * kDt);
  // Pages come every 2 s, so page 3 would appear at 3 x 2 = 6 s, the moment at which the help is
  // switched off.
  EXPECT_FALSE(t.count("page 3"));  // due when the help goes off
  // The help marks itself as seen in the settings; the next test stores this value to get a later
  // launch.
  EXPECT_EQ(engine.settings().GetInt("Help"), 1);
  // Children 0 to 3 of the countdown were shown in its 4 s.
  for (size_t k = 0; k < 4; ++k) EXPECT_TRUE(countDown->child(k)->activeSelf()) << k;
  EXPECT_TRUE(rider.animator->GetBool("Start"));
}

// The same sequence without the 6 s of help: countdown at 0 s, HUD at 4 s, game started at 5 s and
// the rider moving at 5.5 s.
TEST_F(RunManagerTest, LaterLaunchGoesStraightToTheFourSecondCountdown) {
  engine.settings().SetInt("Help", 1);
  MakeLevel();
  const Rider& rider = riders[0];
  // Starts at a value no mover has here, so the check fails if the speed was never sampled.
  float speedDuringCountdown = -1;
  const auto t = Timeline(7, {
      {"help on", [&] { return help->activeSelf(); }},
      {"countdown on", [&] { return countDown->activeSelf(); }},
      {"hud on", [&] {
         // Overwritten in each frame until the HUD shows, which leaves the speed from the last
         // frame of the countdown.
         if (!hud->activeSelf()) speedDuringCountdown = rider.mover->speed;
         return hud->activeSelf();
       }},
      {"started", [] { return Constansts::isGameStarted; }},
      {"moving", [&] { return rider.mover->moving(); }},
  });
  EXPECT_FALSE(t.count("help on"));
  EXPECT_NEAR(t.at("countdown on"), 0, 1e-9);
  EXPECT_NEAR(t.at("hud on"), 4, 1.5 * kDt);
  EXPECT_NEAR(t.at("started"), 5, 1.5 * kDt);
  EXPECT_NEAR(t.at("moving"), 5.5, 1.5 * kDt);
  EXPECT_FLOAT_EQ(speedDuringCountdown, 8);  // no ramp before the start
  EXPECT_FALSE(countDown->activeSelf());
}

TEST_F(RunManagerTest, CameraSwingsIntoItsRidingPoseOverOneSecond) {
  engine.settings().SetInt("Help", 1);
  MakeLevel();
  Transform& cam = riders[0].mainCamera->transform();
  Frame();
  const double t0 = engine.time().time;
  while (engine.time().time - t0 < 4.5 - 1e-6) Frame();
  // The approach runs between the HUD at 4 s and the start at 5 s, so 4.5 s falls inside it and
  // the loop to 5.2 s below leaves it time to finish.
  EXPECT_TRUE(Tween::IsTweening(*riders[0].mainCamera));
  const float halfway = cam.localPosition().z;
  // Loose bounds: they show that the camera is on its way to z -2.45 without fixing the easing
  // curve.
  EXPECT_LT(halfway, -0.5f);
  EXPECT_GT(halfway, -2.0f);
  while (engine.time().time - t0 < 5.2) Frame();
  const Vec3 p = cam.localPosition();
  const Vec3 e = cam.localEulerAngles();
  EXPECT_NEAR(p.x, 0.1200002f, 1e-5);
  EXPECT_NEAR(p.y, 0.4700006f, 1e-5);
  EXPECT_NEAR(p.z, -2.45f, 1e-5);
  EXPECT_NEAR(e.x, 18.67f, 1e-3);
  // The angle is read back within 0 to 360, so a turn of -2.308 degrees appears as 357.692.
  EXPECT_NEAR(e.y, 360 - 2.308f, 1e-3);
  EXPECT_NEAR(e.z, 0, 1e-3);
}

TEST_F(RunManagerTest, StoredCharacterRidesTaggedPlayerAndTheOthersStayInactive) {
  // The index counts from zero, so 2 is the third and last rider.
  engine.settings().SetInt("Character", 2);
  MakeLevel();
  Frame();
  for (size_t i = 0; i < riders.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(riders[i].root->activeSelf(), i == 2);
    EXPECT_EQ(riders[i].root->tag(), i == 2 ? "Player" : "Untagged");
  }
  EXPECT_EQ(gm->character.get(), riders[2].root);
  EXPECT_EQ(Objects::FindWithTag("Player"), riders[2].root);
  EXPECT_EQ(score->characterInputManager.get(), riders[2].input);
  // The manager takes the first patch under the slide as the current one.
  EXPECT_EQ(gm->currentSlidePatch.get(), &firstPatch->transform());
  // A rider is chosen in the first frame, long before the run counts as started.
  EXPECT_FALSE(Constansts::isGameStarted);

  // The camera switch reaches the chosen rider only; twice returns.
  gm->ChangeCamera();
  EXPECT_FALSE(riders[2].mainCamera->activeSelf());
  EXPECT_TRUE(riders[2].camera2->activeSelf());
  gm->ChangeCamera();
  EXPECT_TRUE(riders[2].mainCamera->activeSelf());
  EXPECT_FALSE(riders[0].camera2->activeSelf());
}

TEST_F(RunManagerTest, StoredCharacterOutsideTheListRidesTheFirst) {
  // With three riders the valid indices are 0 to 2: 3 is just past the end, -1 lies below the
  // start and 42 is far outside.
  for (int stored : {3, -1, 42}) {
    SCOPED_TRACE(stored);
    // The loop builds several scenes within one test, so the static run state has to be put back
    // by hand for each.
    ResetRunState();
    engine.settings().SetInt("Character", stored);
    // MakeLevel appends to this list; entries left from the previous round would point to
    // destroyed objects and shift the indices.
    riders.clear();
    MakeLevel();
    ::testing::internal::CaptureStderr();
    Frame();
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The warning must name both the setting and the rejected value.
    EXPECT_NE(err.find("\"Character\" " + std::to_string(stored)), std::string::npos) << err;
    EXPECT_TRUE(riders[0].root->activeSelf());
    EXPECT_EQ(riders[0].root->tag(), "Player");
    EXPECT_FALSE(riders[1].root->activeSelf());
    EXPECT_FALSE(riders[2].root->activeSelf());
    EXPECT_EQ(score->characterInputManager.get(), riders[0].input);
    EXPECT_EQ(Errors(), 0u);
    EXPECT_EQ(engine.settings().GetInt("Character"), stored);  // the stored choice is left alone
    // Walks a copy of the root list, so the loop does not depend on how destroying objects changes
    // the engine's own list.
    for (GameObject* r : std::vector<GameObject*>(engine.roots())) Objects::Destroy(r);
    // Destroyed objects go at the end of a frame, so this one clears the scene before the next is
    // built.
    Frame();
  }
}

TEST_F(RunManagerTest, CreatesAFacadeForTheSceneWhenNoneExists) {
  MakeLevel();
  // No frame has run yet: the facade is already there when Build returns.
  GameObject* ads = Objects::Find("AdsManager");
  ASSERT_NE(ads, nullptr);
  EXPECT_NE(gm->adsManager.get(), nullptr);
  EXPECT_EQ(&gm->adsManager->gameObject(), ads);
  EXPECT_EQ(trace.Of("ads").size(), 0u);  // the run manager only takes the reference
  // This copy ends with the gameplay scene.
  Scenes::Register("Elsewhere", 9, [] {});
  // The facade was not marked to survive a scene change, so loading another scene removes it.
  Scenes::Load("Elsewhere");
  Frame();
  EXPECT_EQ(Objects::Find("AdsManager"), nullptr);
}

TEST_F(RunManagerTest, KeepsAnExistingFacade) {
  GameObject* existing = nullptr;
  Build([&] {
    existing = Objects::Create("AdsManager");
    existing->AddComponent<AdsManager>();
  });
  // Marked to outlive scene changes, unlike the copy the manager makes for itself in the test
  // above.
  Objects::DontDestroyOnLoad(existing);
  MakeLevel();
  EXPECT_EQ(&gm->adsManager->gameObject(), existing);
  int facades = 0;
  for (GameObject* r : engine.roots())
    if (r->name() == "AdsManager") ++facades;
  // Comparing the pointer alone would miss a second facade created beside the existing one.
  EXPECT_EQ(facades, 1);
}

TEST_F(RunManagerTest, EmptyCountdownOverlayStillStartsTheRun) {
  engine.settings().SetInt("Help", 1);
  // No countdown steps at all: the 4 s wait belongs to the manager and does not depend on children
  // being revealed, so the start still comes at 5 s.
  MakeLevel(5, 0);
  const auto t = Timeline(6, {{"started", [] { return Constansts::isGameStarted; }}});
  EXPECT_NEAR(t.at("started"), 5, 1.5 * kDt);
  EXPECT_EQ(Errors(), 0u);
}

}  // namespace
}  // namespace flume::testing::runcore
