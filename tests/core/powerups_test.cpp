/*
 * Checks how long collected power-ups last, how repeated and overlapping pickups behave, what a
 * crash ends, and how a coin closes in on its target. A pickup is simulated by passing a name to
 * PowerupCollected; frames of 0.1 s then move the clock to just before and exactly onto the
 * expected end. The handler changes the speed of the rider's PathMover, so the tests watch that
 * shared value along with the flags and visuals. One frame must run before the first pickup.
 */
#include <gtest/gtest.h>

#include "HazardFixtures.h"
#include "core/FollowScript.h"

using namespace flume;
using namespace flume::testing;

namespace {

class Powerups : public EngineTest {
 protected:
  static constexpr float kStep = 0.1f;
  GameObject* rider = nullptr;
  PathMover* mover = nullptr;
  PowerupHandlerScript* h = nullptr;

  void SetUp() override {
    Build([&] {
      rider = engine.CreateObject("Rider", nullptr);
      mover = rider->AddComponent<PathMover>();
      // The base speed that each end of Flash has to bring back.
      mover->speed = 10;
      h = AddPowerupHandler(rider);
    });
    engine.Frame(kStep);  // Start takes the path mover
  }
  // Runs frames of 0.1 s of game time.
  void Run(float seconds) {
    // Rounds rather than truncates, since a float quotient just below a whole number, such as
    // 32.9999 for 3.3 s, would lose a frame.
    for (int n = static_cast<int>(std::lround(seconds / kStep)); n > 0; --n) engine.Frame(kStep);
  }
  bool On(const Ref<GameObject>& o) const { return o->activeSelf(); }
};

TEST_F(Powerups, FlashRunsAtThirtyAndRestoresTheSpeedAfter3_3s) {
  h->PowerupCollected("Flash");
  EXPECT_TRUE(h->isFlash);
  EXPECT_FLOAT_EQ(mover->speed, 30);
  EXPECT_TRUE(On(h->flashPowerTimer));
  EXPECT_TRUE(On(h->flashModel));
  Run(3.2f);
  EXPECT_FLOAT_EQ(mover->speed, 30);
  Run(0.1f);
  EXPECT_FALSE(h->isFlash);
  EXPECT_FLOAT_EQ(mover->speed, 10);
  EXPECT_FALSE(On(h->flashPowerTimer));
  EXPECT_FALSE(On(h->flashModel));
}

// Pickups at 0 s and 2 s: the first would end at 3.3 s, the second ends at 5.3 s. Flash is
// therefore still on at 4 s and 5.2 s, and off at 5.3 s. Saving the speed again at the second
// pickup would leave the rider at 30.
TEST_F(Powerups, FlashChainEndsAfterTheLatestAndRestoresTheFirstSavedSpeed) {
  h->PowerupCollected("Flash Powerup");
  Run(2);
  h->PowerupCollected("Flash Powerup");  // speed is 30 now; it must not be saved
  Run(2);                                // the first Flash alone would have ended
  EXPECT_TRUE(h->isFlash);
  EXPECT_FLOAT_EQ(mover->speed, 30);
  EXPECT_TRUE(On(h->flashPowerTimer));
  Run(1.2f);
  EXPECT_TRUE(h->isFlash);
  Run(0.1f);
  EXPECT_FALSE(h->isFlash);
  EXPECT_FLOAT_EQ(mover->speed, 10);
}

// Pointers to members let one test body check the same three things for either power-up on
// whichever handler the fixture built.
struct LongPowerup {
  const char* name;
  bool PowerupHandlerScript::*flag;
  Ref<GameObject> PowerupHandlerScript::*timer;
  Ref<GameObject> PowerupHandlerScript::*model;
};
// Readable parameters in test names (the default prints raw bytes, padding included).
void PrintTo(const LongPowerup& p, std::ostream* os) { *os << p.name; }

class SixSecondPowerups : public Powerups, public ::testing::WithParamInterface<LongPowerup> {};

// Pickups at 0 s and 4 s: the first alone would end at 6 s, but the power-up is still on at 9.9 s
// and ends at 10 s.
TEST_P(SixSecondPowerups, EndSixSecondsAfterTheLatestPickup) {
  const LongPowerup& c = GetParam();
  h->PowerupCollected(c.name);
  EXPECT_TRUE(h->*c.flag);
  EXPECT_TRUE(On(h->*c.timer));
  EXPECT_TRUE(On(h->*c.model));
  Run(4);
  h->PowerupCollected(c.name);
  Run(5.9f);
  EXPECT_TRUE(h->*c.flag);
  EXPECT_TRUE(On(h->*c.timer));
  Run(0.1f);
  EXPECT_FALSE(h->*c.flag);
  EXPECT_FALSE(On(h->*c.timer));
  EXPECT_FALSE(On(h->*c.model));
  EXPECT_FLOAT_EQ(mover->speed, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SixSecondPowerups,
    ::testing::Values(LongPowerup{"Magnet", &PowerupHandlerScript::isMagnet,
                                  &PowerupHandlerScript::magnetPowerTimer,
                                  &PowerupHandlerScript::magnetModel},
                      LongPowerup{"Shield", &PowerupHandlerScript::isShield,
                                  &PowerupHandlerScript::shieldPowerTimer,
                                  &PowerupHandlerScript::shieldModel}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Powerups, MagnetShowsItsFieldWhileOn) {
  h->PowerupCollected("Magnet Powerup(Clone)");
  EXPECT_TRUE(On(h->magnet));
  Run(6);
  EXPECT_FALSE(On(h->magnet));
}

TEST_F(Powerups, NameIsMatchedByTheFirstWordItContains) {
  struct Case {
    const char* name;
    bool flash, magnet, shield;
  } cases[] = {
      {"Magnet Flash", true, false, false},  // Flash is tested first
      {"ShieldMagnet", false, true, false},
      {"flash", false, false, false},  // case-sensitive
      {"Coin", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new handler for each name, so that flags set by the previous case cannot leak into this
    // one.
    PowerupHandlerScript* fresh = AddPowerupHandler(rider);
    engine.Frame(kStep);
    fresh->PowerupCollected(c.name);
    EXPECT_EQ(fresh->isFlash, c.flash);
    EXPECT_EQ(fresh->isMagnet, c.magnet);
    EXPECT_EQ(fresh->isShield, c.shield);
    EXPECT_FLOAT_EQ(mover->speed, c.flash ? 30 : 10);
    // Ends a running Flash, so the mover is back at 10 before the next handler saves its speed.
    fresh->Crashed();
    EXPECT_FLOAT_EQ(mover->speed, 10);
    Objects::Destroy(fresh);
  }
}

TEST_F(Powerups, FlashAndMagnetRunSideBySide) {
  h->PowerupCollected("Flash");
  h->PowerupCollected("Magnet");
  Run(3.3f);
  EXPECT_FALSE(h->isFlash);
  EXPECT_FALSE(On(h->flashPowerTimer));
  EXPECT_TRUE(h->isMagnet);
  EXPECT_TRUE(On(h->magnetPowerTimer));
  // Brings the total to 6 s, showing that the end of Flash at 3.3 s neither shortened nor extended
  // Magnet.
  Run(2.7f);
  EXPECT_FALSE(h->isMagnet);
}

TEST_F(Powerups, CrashEndsMagnetAndItsSequenceNeverFinishes) {
  h->PowerupCollected("Magnet");
  Run(1);
  h->Crashed();
  EXPECT_FALSE(h->isMagnet);
  EXPECT_FALSE(h->magnetSequence.running());
  for (auto o : {h->magnet, h->magnetPowerTimer, h->flashModel, h->magnetModel, h->shieldModel})
    EXPECT_FALSE(On(o)) << o->name();
  // A new Magnet 3 s later must not be cut short by the stopped one's end step.
  Run(3);
  h->PowerupCollected("Magnet");
  // Now at 9.9 s. The stopped sequence would have ended at 6 s, while the one started at 4 s still
  // has 0.1 s to go.
  Run(5.9f);
  EXPECT_TRUE(h->isMagnet);
  EXPECT_TRUE(On(h->magnet));
}

// Crashed looks at Flash before Magnet and ends one power-up, yet it hides the field and models of
// both, so Magnet's flag and timer display stay on without its visuals.
TEST_F(Powerups, CrashUnderFlashEndsOnlyFlashButHidesEveryVisual) {
  h->PowerupCollected("Magnet");
  h->PowerupCollected("Flash");
  h->Crashed();
  EXPECT_FALSE(h->isFlash);
  EXPECT_FLOAT_EQ(mover->speed, 10);
  EXPECT_FALSE(On(h->flashPowerTimer));
  EXPECT_TRUE(h->isMagnet) << "only the first power-up found on is ended";
  EXPECT_TRUE(On(h->magnetPowerTimer));
  EXPECT_FALSE(On(h->magnet));
  EXPECT_FALSE(On(h->magnetModel));
  // Passes the moment when the cancelled Flash would have ended; the speed must stay at 10.
  Run(3.3f);
  EXPECT_FLOAT_EQ(mover->speed, 10);
}

TEST_F(Powerups, FollowerMovesOneUnitPerFrameWhateverTheFrameTime) {
  struct Case {
    float dt, timeScale;
  } cases[] = {{1 / 60.0f, 1}, {0.1f, 1}, {0.5f, 1}, {0.1f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "dt " << c.dt << " scale " << c.timeScale);
    GameObject* target = engine.CreateObject("Capsule", nullptr);
    target->transform().SetPosition(Vec3(0, 3, 4.5f));  // 5.5 units away
    GameObject* coin = engine.CreateObject("coin", nullptr);
    coin->transform().SetPosition(Vec3(0, 3, -1));
    auto* f = coin->AddComponent<FollowScript>();
    f->target = &target->transform();
    Time::SetTimeScale(c.timeScale);
    // From z -1 the coin reaches 0, 1, 2, 3 and 4 in five frames, even with the clock stopped,
    // because the step is counted per frame and not per second.
    for (int i = 1; i <= 5; ++i) {
      engine.Frame(c.dt);
      EXPECT_NEAR(coin->transform().position().z, -1.0f + i, 1e-5f);
    }
    engine.Frame(c.dt);  // 0.5 left: lands exactly on the target
    EXPECT_EQ(coin->transform().position(), target->transform().position());
    // One more frame shows that the coin rests on the target and does not overshoot or swing back.
    engine.Frame(c.dt);
    EXPECT_EQ(coin->transform().position(), target->transform().position());
    // The time scale is global, so it is put back before anything else runs.
    Time::SetTimeScale(1);
    Objects::Destroy(target);
    Objects::Destroy(coin);
  }
}

}  // namespace
