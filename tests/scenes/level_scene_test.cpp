// The gameplay scene as a player gets it: it loads with everything wired,
// starts after the countdown, and the rider rides the endless slide through
// the real physics, steering into lanes, crashing into hurdles and pausing.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/CharacterCollisionScript.h"
#include "core/CharacterInputScript.h"
#include "core/Constansts.h"
#include "core/GameManagerScript.h"
#include "core/PowerupHandlerScript.h"
#include "core/ScoreScript.h"
#include "core/SwipeControl.h"
#include "platform/Engine.h"
#include "scenes/GameContent.h"
#include "scenes/Meshes.h"
#include "scenes/Riders.h"

namespace flume {
namespace {

// Loads the Level scene into a real engine, drives it frame by frame at 60 frames a second, and
// checks the live scene objects and the static game flags. SetUp clears those flags and registers
// the content before a test calls Load, which asks for the scene, applies the load and runs its
// first frame. Most of the riding tests begin with StartRun, which carries on from Load until the
// rider is under way. From there Run passes time and Key feeds one key press with one frame.
// Manager, Rider and Canvas look their objects up in the scene afresh on every call, so they need
// a loaded scene.
class LevelSceneTest : public ::testing::Test {
 protected:
  // The fixed seed makes the slide come out the same on every run. googletest builds a new fixture
  // for each test, so no test inherits another's engine, and the engine exists before SetUp runs.
  Engine engine{EngineConfig{.seed = 11}};
  static constexpr float kDt = 1.0f / 60.0f;

  void SetUp() override {
    // These flags are static and outlive a test: the hurdle test, for one, ends with isCrashed and
    // isGameOver set. Without the reset the next test would start in a run that is already over.
    Constansts::isGameStarted = Constansts::isGamePaused = false;
    Constansts::isGameOver = Constansts::isCrashed = Constansts::isNeutral = false;
    SwipeControl::swipeDirection = Swipe::None;
    Time::SetTimeScale(1);
    RegisterGameContent();
  }
  // Puts the scale back to 1, since the pause test ends with it at 0. SetUp covers only tests of
  // this fixture.
  void TearDown() override { Time::SetTimeScale(1); }

  // The Help setting has to be written before the scene loads: 0 stands for a player who has not
  // seen the help pages, 1 for one who has. One frame is run at the end, so tests look at the
  // scene after its first update.
  void Load(bool firstRun = false) {
    Settings::SetInt("Help", firstRun ? 0 : 1);
    Scenes::Load("Level");
    engine.ApplySceneLoad();
    engine.Frame(kDt);
  }
  void Run(float seconds) {
    // Adding 0.5 rounds to the nearest frame. 0.4 s is 24 frames, and a quotient of 23.9999 would
    // otherwise be cut to 23.
    const int n = static_cast<int>(seconds / kDt + 0.5f);
    for (int i = 0; i < n; ++i) engine.Frame(kDt);
  }
  // Uses up one frame of game time itself, so two calls in a row are two presses in two separate
  // frames.
  void Key(const char* key) {
    InputFrame in;
    in.keysDown = {key};
    engine.SetInput(in);
    engine.Frame(kDt);
  }
  // Gives null both when the object is missing and when it lacks the script.
  GameManagerScript* Manager() {
    GameObject* o = Objects::Find("GameManager");
    return o ? o->GetComponent<GameManagerScript>() : nullptr;
  }
  GameObject* Rider() { return Objects::FindWithTag("Player"); }
  GameObject* Canvas() { return Objects::Find("Canvas"); }
  // Waits for the countdown and the camera swing (4 s + 1 s) and the rider's 0.5 s.
  void StartRun() {
    Load();
    // The waits add up to 5.5 s, so 5.7 s leaves 0.2 s, or 12 frames, to spare. Lengthening the
    // countdown or the camera swing means raising this number too.
    Run(5.7f);
    // A failed ASSERT returns from this helper only; the calling test's body still goes on.
    ASSERT_TRUE(Constansts::isGameStarted);
  }
};

TEST_F(LevelSceneTest, LoadsWithEveryPartWired) {
  // Taken after SetUp has registered the content, so meshes built by then belong to the baseline
  // and only those built by the load itself would show.
  const size_t meshesBefore = meshes::CacheSize();
  Load();
  EXPECT_EQ(meshes::CacheSize(), meshesBefore) << "loading the level must build no mesh";
  EXPECT_EQ(Scenes::activeBuildIndex(), 5);

  GameManagerScript* gm = Manager();
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(gm->slidePatches.size(), 4u);
  ASSERT_TRUE(gm->slide);
  EXPECT_EQ(gm->slide->gameObject().childCount(), 1u);
  ASSERT_EQ(gm->characters.size(), static_cast<size_t>(riders::kCount));
  ASSERT_TRUE(gm->scoreScript);
  EXPECT_TRUE(gm->adsManager) << "the facade is made from Prefabs/AdsManager when missing";

  for (size_t i = 0; i < gm->characters.size(); ++i) {
    GameObject& r = gm->characters[i]->gameObject();
    SCOPED_TRACE(r.name());
    // The test stores no choice of character, so the first is expected to be active. The wiring
    // checks below also cover the inactive riders, which no other test here rides.
    EXPECT_EQ(r.activeSelf(), i == 0) << "only the stored character rides";
    auto* input = r.GetComponent<CharacterInputScript>();
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(r.HasComponent<CharacterCollisionScript>());
    EXPECT_TRUE(r.HasComponent<PowerupHandlerScript>());
    EXPECT_TRUE(r.HasComponent<KinematicBody>());
    EXPECT_TRUE(r.HasComponent<AudioSource>());
    auto* mover = r.GetComponent<PathMover>();
    ASSERT_NE(mover, nullptr);
    EXPECT_NEAR(mover->speed, 8, 1e-4f);
    ASSERT_TRUE(input->characterBody);
    GameObject* capsule = input->characterBody->FindChild("Capsule");
    ASSERT_NE(capsule, nullptr);
    auto* vol = capsule->GetComponent<Collider>();
    ASSERT_NE(vol, nullptr);
    EXPECT_EQ(vol->shape, VolumeShape::Capsule);
    ASSERT_TRUE(input->mainCamera);
    EXPECT_EQ(input->mainCamera->tag(), "MainCamera");
    EXPECT_TRUE(input->mainCamera->HasComponent<Camera>());
    ASSERT_TRUE(input->camera2);
    EXPECT_FALSE(input->camera2->activeSelf());
    EXPECT_TRUE(input->_animator);
    EXPECT_TRUE(input->_cameraAnimator);
    auto* power = r.GetComponent<PowerupHandlerScript>();
    ASSERT_TRUE(power->magnet && power->flashModel && power->magnetModel && power->shieldModel);
    EXPECT_FALSE(power->magnet->activeSelf());
    auto* field = power->magnet->GetComponent<Collider>();
    ASSERT_NE(field, nullptr);
    EXPECT_GT(field->radius, vol->radius * 3) << "the magnet reaches farther than the body";
    ASSERT_TRUE(power->flashPowerTimer && power->magnetPowerTimer && power->shieldPowerTimer);
    EXPECT_FALSE(power->flashPowerTimer->activeSelf());
  }
  GameObject* rider = Rider();
  ASSERT_NE(rider, nullptr);
  // Rider() searches by tag alone. This pins that it yields the first character, which the riding
  // tests count on.
  EXPECT_EQ(rider, &gm->characters[0]->gameObject());
  EXPECT_NE(Camera::main(), nullptr);

  GameObject* canvas = Canvas();
  ASSERT_NE(canvas, nullptr);
  for (const char* dialog : {"PauseDialog", "WatchVideoDialog", "LevelFailedDialog", "RateDialog"}) {
    GameObject* d = canvas->FindChild(dialog);
    ASSERT_NE(d, nullptr) << dialog;
    EXPECT_FALSE(d->activeSelf()) << dialog;
  }
  // Compares pointers: the script must hold this very dialog, not merely one of the same name.
  EXPECT_EQ(gm->scoreScript->pauseDialog.get(), canvas->FindChild("PauseDialog"));
  GameObject* countDown = canvas->FindChild("CountDown");
  ASSERT_NE(countDown, nullptr);
  EXPECT_TRUE(countDown->activeSelf());
  ASSERT_EQ(countDown->childCount(), 4u);
  // The order of the children matters here: the last of the four is GO.
  EXPECT_EQ(countDown->child(3)->name(), "GO");
  ASSERT_NE(canvas->FindChild("Help"), nullptr);
  EXPECT_EQ(canvas->FindChild("Help")->childCount(), 3u);

  GameObject* music = Objects::Find("GamePlaySound");
  ASSERT_NE(music, nullptr);
  auto* source = music->GetComponent<AudioSource>();
  EXPECT_EQ(source->clip, "gameplay_music");
  EXPECT_TRUE(source->loop);
  EXPECT_TRUE(source->isPlaying()) << "the music starts with sound on";
  EXPECT_NE(Objects::Find("ButtonSound"), nullptr);
  GameObject* swipe = Objects::Find("SwipeControl");
  ASSERT_NE(swipe, nullptr);
  EXPECT_TRUE(swipe->HasComponent<SwipeControl>());
}

TEST_F(LevelSceneTest, MusicStaysSilentWithSoundOff) {
  // A value of 1 means sound off. It is set before Load because the check comes right after the
  // load's first frame.
  Settings::SetInt("Sfx", 1);
  Load();
  EXPECT_FALSE(Objects::Find("GamePlaySound")->GetComponent<AudioSource>()->isPlaying());
}

TEST_F(LevelSceneTest, FirstRunShowsTheHelpPagesThenTheCountdown) {
  Load(true);
  GameObject* help = Canvas()->FindChild("Help");
  GameObject* count = Canvas()->FindChild("CountDown");
  EXPECT_TRUE(help->activeSelf());
  Run(4.2f);
  // The pages add up instead of replacing one another: after 4.2 s all three are showing together.
  for (GameObject* page : help->children()) EXPECT_TRUE(page->activeSelf()) << page->name();
  // By 6.2 s the help has gone and the countdown is showing, but the run must not have started
  // yet; the 5 s after that cover the countdown and the camera swing.
  Run(2.0f);
  EXPECT_FALSE(help->activeSelf());
  EXPECT_TRUE(count->activeSelf());
  EXPECT_FALSE(Constansts::isGameStarted);
  Run(5.0f);
  EXPECT_TRUE(Constansts::isGameStarted);
}

TEST_F(LevelSceneTest, RiderRidesTheEndlessSlideMeetingEveryMarker) {
  StartRun();
  GameManagerScript* gm = Manager();
  GameObject* rider = Rider();
  auto* mover = rider->GetComponent<PathMover>();
  auto* power = rider->GetComponent<PowerupHandlerScript>();
  GameObject* hud = gm->gameplayUI.get();
  EXPECT_TRUE(hud->activeSelf());
  // Holds only once the camera swing is over, which StartRun has waited for.
  EXPECT_LT(glm::length(Camera::main()->transform().localPosition() - GameManagerScript::kCameraRidePosition), 1e-3f);
  EXPECT_TRUE(mover->moving());

  GameObject* slide = &gm->slide->gameObject();
  GameObject* firstPatch = slide->child(0);
  // The Ref turns false once the patch is destroyed, which a raw pointer could not tell.
  Ref<GameObject> firstRef(firstPatch);
  // The sets hold addresses for counting only and are not dereferenced, since patches get
  // destroyed during the ride. A new patch at a reused address would count once, so the totals can
  // only come out too low.
  std::set<GameObject*> patchesSeen{firstPatch};
  std::set<GameObject*> pathsRidden{mover->path()};
  size_t maxLive = 0;
  float prevZ = rider->transform().position().z;
  // Shielded, hurdles are thrown aside, so the ride goes on for as long as we like.
  for (int second = 0; second < 40; ++second) {
    // Renewed at 0, 5, 10 and so on up to 35 s, eight times in all.
    if (second % 5 == 0) power->PowerupCollected("ShieldPowerup");
    for (int f = 0; f < 60; ++f) {
      engine.Frame(kDt);
      ASSERT_FALSE(mover->atEnd()) << "the rider ran out of path";
      ASSERT_FALSE(Constansts::isCrashed);
      for (GameObject* p : slide->children()) patchesSeen.insert(p);
      pathsRidden.insert(mover->path());
      maxLive = std::max(maxLive, slide->childCount());
    }
    const float z = rider->transform().position().z;
    // The slowest second is the first: at speed 8 it covers about 8 units of path, and the limit
    // of 7 allows for a z gain shorter than the path.
    EXPECT_GT(z, prevZ + 7) << "the rider keeps going down the slide";
    prevZ = z;
  }
  // 40 s from speed 8 towards 15: about 450 units of slide, six patches or so.
  EXPECT_GE(patchesSeen.size(), 5u);
  EXPECT_GE(pathsRidden.size(), 5u) << "the switch markers moved the rider onto each new patch";
  EXPECT_FALSE(firstRef) << "the destroy marker removed the first patch";
  EXPECT_LE(maxLive, 4u);
  EXPECT_GT(mover->speed, 14.9f);
  EXPECT_GT(gm->scoreScript->score, 100);
}

TEST_F(LevelSceneTest, LeaningCarriesTheRiderIntoTheSideLanes) {
  StartRun();
  GameObject* rider = Rider();
  auto* input = rider->GetComponent<CharacterInputScript>();
  GameObject* capsule = input->characterBody->FindChild("Capsule");
  // Offset of the body from the rider's root along the root's own right, so the result does not
  // depend on which way the slide is heading. Negative is left.
  auto lateral = [&] {
    const Vec3 d = capsule->transform().position() - rider->transform().position();
    return glm::dot(d, rider->transform().right());
  };
  EXPECT_NEAR(lateral(), 0, 0.05f);
  Key("a");
  Run(0.4f);
  EXPECT_NEAR(lateral(), -1.2f, 0.05f);
  // Starting from the left lane, two presses take the body from -1.2 to 1.2.
  Key("d");
  Key("d");
  Run(0.4f);
  EXPECT_NEAR(lateral(), 1.2f, 0.05f);
  Key("s");
  Run(0.4f);
  EXPECT_NEAR(lateral(), 0, 0.05f);
}

TEST_F(LevelSceneTest, AHurdleEndsTheRunWithTheLevelFailedDialog) {
  StartRun();
  GameObject* failed = Canvas()->FindChild("LevelFailedDialog");
  int frames = 0;
  // No key is pressed, so the rider stays in the middle. The cap of 5400 frames, 90 s of game
  // time, turns a ride without a crash into a failure instead of an endless loop.
  while (!Constansts::isCrashed && frames < 60 * 90) {
    engine.Frame(kDt);
    ++frames;
  }
  ASSERT_TRUE(Constansts::isCrashed) << "riding the middle lane, some hurdle must be in the way";
  EXPECT_FALSE(Manager()->gameplayUI->activeSelf());
  // Together with the next 0.2 s this brackets the delay: the dialog is still closed 1.9 s after
  // the crash and open by 2.1 s.
  Run(1.9f);
  EXPECT_FALSE(failed->activeSelf());
  Run(0.2f);
  EXPECT_TRUE(Constansts::isGameOver);
  EXPECT_TRUE(failed->activeSelf());
}

TEST_F(LevelSceneTest, BackKeyDuringTheCountdownOpensThePause) {
  Load();
  Run(1.0f);
  Key("escape");
  EXPECT_TRUE(Canvas()->FindChild("PauseDialog")->activeSelf());
  EXPECT_TRUE(Constansts::isGamePaused);
}

TEST_F(LevelSceneTest, HudPauseButtonPausesTheRun) {
  StartRun();
  GameObject* rider = Rider();
  Button* pause = Canvas()->FindChild("GamePlayUI/PauseButton")->GetComponent<Button>();
  ASSERT_NE(pause, nullptr);
  pause->Click();
  GameObject* dialog = Canvas()->FindChild("PauseDialog");
  EXPECT_TRUE(dialog->activeSelf());
  EXPECT_TRUE(Constansts::isGamePaused);
  EXPECT_FALSE(Manager()->gameplayUI->activeSelf());
  // The dialog and the flag change at once on the click, but the time scale is only checked after
  // 0.6 s, so it need not drop to 0 immediately.
  Run(0.6f);
  EXPECT_EQ(Time::timeScale(), 0);
  const Vec3 at = rider->transform().position();
  // The engine still gets 30 frames of normal length here; the rider has to stand still because of
  // the time scale alone.
  Run(0.5f);
  EXPECT_LT(glm::length(rider->transform().position() - at), 1e-5f);
}

// Fair: every slot leaves a lane free, and a rider who leans into it in time
// gets through, also once two hurdles share a slot and at full speed. The
// rider here looks 14 units ahead and steers by keys.
TEST_F(LevelSceneTest, ACarefulRiderGetsThroughTheDenseSlide) {
  StartRun();
  GameObject* rider = Rider();
  auto* input = rider->GetComponent<CharacterInputScript>();
  GameObject* slide = &Manager()->slide->gameObject();
  // A lane counts as blocked only by an active child tagged Hurdle that has no Rigidbody; hurdles
  // that are switched off do not matter.
  auto activeHurdle = [](GameObject* lane) {
    for (GameObject* v : lane->children())
      if (v->activeSelf() && v->tag() == "Hurdle" && !v->HasComponent<Rigidbody>()) return true;
    return false;
  };
  std::set<GameObject*> passed;
  int doubles = 0;
  // Scene time includes the countdown. Running to 95 s takes the ride far beyond the 30 s mark
  // after which slots hold two hurdles.
  while (Time::timeSinceLevelLoad() < 95) {
    const Vec3 at = rider->transform().position();
    const Vec3 fwd = rider->transform().forward(), right = rider->transform().right();
    // The nearest slot not yet behind the rider.
    GameObject* next = nullptr;
    // Doubles as the look-ahead: a slot 14 units away or farther is never picked.
    float best = 14;
    for (GameObject* patch : slide->children())
      if (GameObject* hurdles = patch->FindChild("Hurdles"))
        for (GameObject* slot : hurdles->children()) {
          const float d = glm::dot(slot->transform().position() - at, fwd);
          // A slot stays the current one until the rider is 0.9 units past it, so the steering
          // does not turn to the next slot while the body is still beside these hurdles. With
          // slots at -0.5 and 12, the one at -0.5 is taken.
          if (d > -0.9f && d < best) {
            best = d;
            next = slot;
          }
        }
    // Begins as the present lane (-1 left, 0 middle, 1 right) and stays so when no slot is in
    // range or none of its lanes is free.
    int want = input->isLeft ? -1 : (input->isRight ? 1 : 0);
    if (next) {
      int blocked = 0;
      float bestLane = 1e9f;
      for (GameObject* lane : next->children()) {
        const float side = glm::dot(lane->transform().position() - at, right);
        if (activeHurdle(lane)) {
          ++blocked;
          continue;
        }
        // The limit of 0.6 is half the 1.2 units a lean shifts the body: a lane at -1.2 gives -1,
        // one at 0.1 gives 0.
        const int state = side < -0.6f ? -1 : (side > 0.6f ? 1 : 0);
        const float cost = std::abs(static_cast<float>(state - want));
        if (cost < bestLane) {
          bestLane = cost;
          want = state;
        }
      }
      // The order of the conditions matters: slots without hurdles never enter the set, and insert
      // reports true only the first time, so a slot seen over many frames counts once. It is
      // counted when it comes into range, not when it is behind the rider.
      if (blocked > 0 && passed.insert(next).second && blocked == 2) ++doubles;
    }
    const int now = input->isLeft ? -1 : (input->isRight ? 1 : 0);
    InputFrame in;
    // A key goes in only while the lane differs from the wanted one. Otherwise the empty input is
    // set, replacing the key of an earlier frame.
    if (want != now) in.keysDown = {want == 0 ? "s" : (want < 0 ? "a" : "d")};
    engine.SetInput(in);
    engine.Frame(kDt);
    ASSERT_FALSE(Constansts::isCrashed) << "crashed at scene time " << Time::timeSinceLevelLoad() << ", "
                                        << passed.size() << " hurdle slots passed";
  }
  EXPECT_GE(passed.size(), 40u);
  EXPECT_GE(doubles, 5) << "after 30 s slots hold two hurdles";
}

// A power-up shares its slot with hurdles in the other lanes. Taking a Magnet
// there switches the large magnet field on next to them; that must not count
// as running into them.
TEST_F(LevelSceneTest, MagnetTakenBesideHurdlesDoesNotCrash) {
  StartRun();
  GameObject* rider = Rider();
  auto* power = rider->GetComponent<PowerupHandlerScript>();
  GameObject* patch = Manager()->slide->gameObject().child(0);
  GameObject* slot = patch->FindChild("Hurdles/Hurdle Slot 0");
  ASSERT_NE(slot, nullptr);
  // The slot must lie more than 10 units ahead, so that it is laid out before the rider reaches
  // it.
  ASSERT_LT(rider->transform().position().z + 10, slot->transform().position().z);
  // Lay the slot as the population would: hurdles left and right, the
  // Magnet in the middle lane, where the rider rides.
  for (size_t l = 0; l < 3; ++l) {
    GameObject* lane = slot->child(l);
    for (GameObject* v : lane->children()) {
      // Hurdles are kept but switched off, so that one can be switched on again below; the lane's
      // other children are removed.
      if (v->HasComponent<Collider>() && v->tag() == "Hurdle") {
        v->SetActive(false);
      } else {
        Objects::Destroy(v);
      }
    }
    // The middle lane gets no hurdle: a crash in this test can then only come from the side lanes.
    if (l == 1) continue;
    lane->child(0)->SetActive(true);
    lane->child(0)->transform().SetLocalScale(Vec3(1.3f));
    lane->SetName(lane->name() + " Active");
  }
  GameObject* middle = slot->child(1);
  GameObject* magnet = Objects::Instantiate(Templates::Load("Prefabs/Magnet Powerup"),
                                            middle->transform().position(), middle->transform().rotation());
  magnet->SetParent(middle, true);
  bool tookIt = false;
  // Ends 4 units past the slot, or after 240 frames (4 s) if the rider never gets there.
  for (int f = 0; f < 60 * 4 && rider->transform().position().z < slot->transform().position().z + 4; ++f) {
    engine.Frame(kDt);
    // Remembered once seen, so the result does not depend on the magnet still being on when the
    // loop ends.
    tookIt = tookIt || power->isMagnet;
    ASSERT_FALSE(Constansts::isCrashed) << "crashed beside the hurdles at z "
                                        << rider->transform().position().z;
  }
  EXPECT_TRUE(tookIt);
  // Tells the two ways out of the loop apart: a rider who was held up until the frame limit fails
  // here.
  EXPECT_GT(rider->transform().position().z, slot->transform().position().z + 2);
}

TEST_F(LevelSceneTest, PowerupTimerRunsDownWithItsPowerup) {
  StartRun();
  auto* power = Rider()->GetComponent<PowerupHandlerScript>();
  GameObject* timer = power->flashPowerTimer.get();
  GameObject* fill = timer->FindChild("Fill");
  // The full width has to be read before the pickup, because the bar shrinks from then on.
  const float full = fill->GetComponent<UIRect>()->size.x;
  power->PowerupCollected("FlashPowerup");
  EXPECT_TRUE(timer->activeSelf());
  // 99 frames are expected to leave half the bar, which puts the full duration at about 3.3 s.
  // Changing that duration means changing this wait and the 3.4 s below.
  Run(1.65f);
  EXPECT_NEAR(fill->GetComponent<UIRect>()->size.x, full / 2, full * 0.03f);
  // Picked up again: the bar starts over from full.
  power->PowerupCollected("FlashPowerup");
  // One frame costs about 0.5 % of a 3.3 s bar, well within the 2 % allowed; a bar that had not
  // started over would still be near half.
  engine.Frame(kDt);
  EXPECT_GT(fill->GetComponent<UIRect>()->size.x, full * 0.98f);
  Run(3.4f);
  EXPECT_FALSE(timer->activeSelf());
}

}  // namespace
}  // namespace flume
