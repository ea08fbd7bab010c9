/*
 * Drives a rider into hurdles and checks what the contact does at once, what follows after a
 * delay, and what continuing the run undoes. The Crash fixture builds on RiderTest and, when
 * asked, puts an ads facade into the scene first. Tests make a hurdle, report the contact through
 * Enter and move game time on with Run or engine.Frame. Results are read from the static flags in
 * Constansts, from the scene objects held in r and from the recorded trace, so assertions placed
 * before the first frame cover just the immediate effects.
 */
#include <gtest/gtest.h>

#include "HazardFixtures.h"

using namespace flume;
using namespace flume::testing;

namespace {

// A facade that, unlike the inert one, reports a video.
class VideoAds : public AdsManager {
 public:
  bool IsVideoNetworkAdAvailable() override { return true; }
};

// None leaves the scene without an AdsManager object, Inert adds the plain base class, and Video
// adds the subclass that reports a video.
enum class Facade { None, Inert, Video };
// Readable parameters in test names (the default prints raw bytes, padding included).
void PrintTo(Facade f, std::ostream* os) {
  *os << (f == Facade::None ? "no facade" : f == Facade::Inert ? "inert facade" : "facade with video");
}

class Crash : public RiderTest {
 protected:
  // Read by SetUp, so a derived fixture has to assign it before calling Crash::SetUp.
  Facade facade = Facade::None;

  void SetUp() override {
    if (facade != Facade::None) {
      // The facade is created ahead of RiderTest::SetUp, so it is already in the scene when the
      // rider is set up.
      GameObject* ads = engine.CreateObject("AdsManager", nullptr);
      if (facade == Facade::Video)
        ads->AddComponent<VideoAds>();
      else
        ads->AddComponent<AdsManager>();
    }
    RiderTest::SetUp();
    r.mover->SetPath(StraightPath("RiderPath", Vec3(0), 200));
    r.mover->StartMoving();
  }
  // A hurdle on its own, ahead of the rider and within reach.
  GameObject* LoneHurdle() {
    // Each call builds its own slot and lane, so a splash added beside one hurdle is not counted
    // for another.
    GameObject* lane = engine.CreateObject("Lane", engine.CreateObject("Slot", nullptr));
    GameObject* h = MakeHurdle(lane, "Rock");
    // Placed relative to where the rider is now, so the helper also works for a second crash
    // further along the path.
    h->transform().SetPosition(r.rider->transform().position() + Vec3(0, 0, 1));
    return h;
  }
  size_t DeathLines() const {
    size_t n = 0;
    for (auto& f : trace.Of("log")) n += f["text"] == "Death 角色死亡" ? 1 : 0;
    return n;
  }
};

TEST_F(Crash, EveryCrashEffectHappensInTheContactFrame) {
  // Gives the crash an active power-up to end; without it the isMagnet and magnet checks below
  // would pass trivially.
  r.power->PowerupCollected("Magnet");
  HurdleSlot s = MakeSlot(Vec3(-0.5f, 0, 1));
  // A Ref turns false once its object is destroyed, which the last checks rely on; a raw pointer
  // would dangle there.
  Ref<GameObject> hurdle = s.hurdles[1];
  Enter(hurdle.get());

  EXPECT_EQ(r.collision->collidedHurdle.get(), hurdle.get());
  EXPECT_TRUE(r.mover->paused());
  EXPECT_TRUE(Constansts::isCrashed);
  EXPECT_TRUE(Constansts::isNeutral);
  // The crash and the game over are separate states: the contact sets isCrashed, and isGameOver
  // follows two seconds later.
  EXPECT_FALSE(Constansts::isGameOver);
  EXPECT_FALSE(r.particles->activeSelf());
  EXPECT_FALSE(r.hud->activeSelf());
  EXPECT_FALSE(r.power->isMagnet);
  EXPECT_FALSE(r.power->magnet->activeSelf());
  EXPECT_TRUE(r.animator->GetBool("Death"));
  EXPECT_EQ(DeathLines(), 1u);
  EXPECT_EQ(SoundsOf(trace, r.rider), (std::vector<std::string>{"oneshot crash", "play splash"}));
  EXPECT_EQ(SoundsOf(trace, &r.music->gameObject()), std::vector<std::string>{"stop gameplay_music"});
  ASSERT_EQ(CountChildren(s.lanes[1], "WaterSplash"), 1u);
  EXPECT_LT(glm::distance(s.lanes[1]->FindChild("WaterSplash")->transform().position(),
                          hurdle->transform().position()),
            1e-5f);

  // The push: 35000 x (p.x + a, p.y + 1.35, 1) on 200 kg for one 0.02-s
  // step; the middle lane with an upright rider gives a = -0.3.
  auto* body = hurdle->GetComponent<Rigidbody>();
  ASSERT_NE(body, nullptr);
  EXPECT_FLOAT_EQ(body->mass, 200);
  engine.Frame(0.02f);
  // The factor 3.5 is 35000 x 0.02 / 200. With the hurdle at x 0.2 and y 0.1, x comes to 3.5 x
  // -0.1 = -0.35, and y to 3.5 x 1.45 = 5.075 less 0.196 for one step of gravity, about 4.879.
  EXPECT_NEAR(body->velocity.x, 3.5f * (0.2f - 0.3f), 1e-3f);
  EXPECT_NEAR(body->velocity.y, 3.5f * (0.1f + 1.35f) - 9.81f * 0.02f, 1e-3f);
  EXPECT_NEAR(body->velocity.z, 3.5f * 1, 1e-3f);

  // With the 0.02 s frame above this reaches 2.9 s, just short of the removal; the next 0.1 s
  // completes the 3 s.
  Run(2.88f, 0.02f);
  EXPECT_TRUE(hurdle);
  Run(0.1f, 0.02f);
  EXPECT_FALSE(hurdle) << "gone 3 s after the crash";
}

TEST_F(Crash, SecondCrashIsIgnored) {
  Ref<GameObject> first = LoneHurdle();
  Ref<GameObject> second = LoneHurdle();
  Enter(first.get());
  // Snapshot taken after the first crash; comparing it with the later list shows that the second
  // contact added no sound.
  const auto sounds = SoundsOf(trace, r.rider);
  Enter(second.get());
  EXPECT_EQ(r.collision->collidedHurdle.get(), second.get()) << "the contact is still recorded";
  EXPECT_TRUE(r.mover->paused());
  EXPECT_FALSE(second->HasComponent<Rigidbody>());
  EXPECT_EQ(CountChildren(second->parent(), "WaterSplash"), 0u);
  EXPECT_EQ(SoundsOf(trace, r.rider), sounds);
  EXPECT_EQ(DeathLines(), 1u);
  // Well past the two-second delay of both contacts, so a second game-over sequence would have
  // raised videoAdCount to 2.
  Run(6);
  EXPECT_TRUE(r.levelFailed->activeSelf());
  EXPECT_EQ(r.collision->videoAdCount, 1) << "one game-over sequence only";
}

TEST_F(Crash, GameOverComesAfterExactlyTwoSecondsOfGameTime) {
  Enter(LoneHurdle());
  Run(1);
  Time::SetTimeScale(0);  // a stopped clock does not count
  Run(1);
  Time::SetTimeScale(1);
  // Unscaled, the three runs would add up to 2.9 s and the game over would already be there; with
  // the stopped second left out they make 1.9 s.
  Run(0.9f);
  EXPECT_FALSE(Constansts::isGameOver);
  EXPECT_FALSE(r.levelFailed->activeSelf());
  Run(0.1f);
  EXPECT_TRUE(Constansts::isGameOver);
  EXPECT_TRUE(Constansts::isCrashed);
  EXPECT_TRUE(r.levelFailed->activeSelf());
  EXPECT_FALSE(r.watchAd->activeSelf());
}

class GameOverDialog : public Crash, public ::testing::WithParamInterface<Facade> {
 protected:
  void SetUp() override {
    facade = GetParam();
    Crash::SetUp();
  }
};

TEST_P(GameOverDialog, VideoIsOfferedAtTheFirstGameOverOnly) {
  const bool offer = GetParam() == Facade::Video;
  Enter(LoneHurdle());
  Run(2);
  EXPECT_EQ(r.watchAd->activeSelf(), offer);
  EXPECT_EQ(r.levelFailed->activeSelf(), !offer);
  EXPECT_EQ(r.collision->videoAdCount, 1);

  // The continue dialog's message after a watched video, then a new crash.
  r.watchAd->SetActive(false);
  // Whichever dialog the first game over opened is closed by hand, so the checks after the second
  // crash see only what that one shows.
  r.levelFailed->SetActive(false);
  Objects::SendMessage(Objects::FindWithTag("Player"), "ContinueFromCrash");
  // Guards the second half: a contact while still crashed is ignored, so the new crash would start
  // no sequence.
  ASSERT_FALSE(Constansts::isCrashed);
  Enter(LoneHurdle());
  Run(2);
  EXPECT_FALSE(r.watchAd->activeSelf());
  EXPECT_TRUE(r.levelFailed->activeSelf());
  EXPECT_EQ(r.collision->videoAdCount, 2);
}

INSTANTIATE_TEST_SUITE_P(Facades, GameOverDialog,
                         ::testing::Values(Facade::None, Facade::Inert, Facade::Video),
                         [](const auto& info) {
                           switch (info.param) {
                             case Facade::None: return "NoFacade";
                             case Facade::Inert: return "InertFacade";
                             default: return "FacadeWithVideo";
                           }
                         });

class ContinueAfterCrash : public Crash, public ::testing::WithParamInterface<int> {};

TEST_P(ContinueAfterCrash, RestoresTheRunAndSilencesOnlySounds) {
  // The stored value is inverted: 0 means sound on and 1 means sound off.
  const bool soundOn = GetParam() == 0;
  Settings::SetInt("Sfx", GetParam());
  // Tilts the body beforehand, so that the later check for a z angle of 0 shows it was really
  // straightened.
  r.body->transform().SetLocalEulerAngles(Vec3(0, 0, 20));
  Ref<GameObject> hurdle = LoneHurdle();
  Enter(hurdle.get());
  EXPECT_EQ(SoundsOf(trace, r.rider),
            soundOn ? (std::vector<std::string>{"oneshot crash", "play splash"}) : std::vector<std::string>{});
  EXPECT_EQ(SoundsOf(trace, &r.music->gameObject()), std::vector<std::string>{"stop gameplay_music"})
      << "the music stops whatever the setting";
  Run(2);
  ASSERT_TRUE(Constansts::isGameOver);

  Objects::SendMessage(r.rider, "ContinueFromCrash");
  engine.Frame(kDt);  // the destroy lands at the end of a frame
  EXPECT_FALSE(hurdle);
  EXPECT_FALSE(Constansts::isCrashed);
  EXPECT_FALSE(Constansts::isGameOver);
  EXPECT_FALSE(Constansts::isNeutral);
  EXPECT_TRUE(r.hud->activeSelf());
  EXPECT_TRUE(r.particles->activeSelf());
  EXPECT_FALSE(r.animator->GetBool("Death"));
  EXPECT_NEAR(r.body->transform().localEulerAngles().z, 0, 1e-3f) << "the body is straightened";
  EXPECT_TRUE(r.mover->moving());
  const float z = r.rider->transform().position().z;
  Run(0.5f);
  // Five units in half a second means the rider is back at 10 units per second.
  EXPECT_NEAR(r.rider->transform().position().z - z, 5, 0.1f) << "on at the speed it had";
  const auto music = SoundsOf(trace, &r.music->gameObject());
  // With sound off no play entry follows, so the stop from the crash stays the last music event.
  EXPECT_EQ(music.back(), soundOn ? "play gameplay_music" : "stop gameplay_music");
}

INSTANTIATE_TEST_SUITE_P(Sfx, ContinueAfterCrash, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "SoundOn" : "SoundOff"; });

TEST_F(Crash, ContinueToleratesAHurdleAlreadyGone) {
  Enter(LoneHurdle());
  // Beyond the 3 s after which the crashed hurdle is removed, so continuing has to cope with an
  // empty reference.
  Run(3.1f);
  ASSERT_FALSE(r.collision->collidedHurdle);
  r.collision->ContinueFromCrash();
  EXPECT_FALSE(Constansts::isCrashed);
  EXPECT_TRUE(r.mover->moving());
}

}  // namespace
