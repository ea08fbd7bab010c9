#include <gtest/gtest.h>

#include "HazardFixtures.h"
#include "core/FollowScript.h"

using namespace flume;
using namespace flume::testing;

namespace {

class Dispatch : public RiderTest {
 protected:
  GameObject* Marker(const std::string& name, GameObject* parent = nullptr) {
    GameObject* m = engine.CreateObject(name, parent);
    m->AddComponent<Collider>()->isTrigger = true;
    return m;
  }
  GameObject* Coin(Vec3 at) {
    GameObject* coin = engine.CreateObject("coin", nullptr);
    coin->transform().SetPosition(at);
    coin->AddComponent<Collider>()->isTrigger = true;
    return coin;
  }
};

TEST_F(Dispatch, SpawnMarkerSpawnsOnlyWithoutAPendingPath) {
  enum Pending { None, Live, Gone };
  for (Pending pending : {None, Live, Gone}) {
    SCOPED_TRACE(pending);
    GameObject* old = nullptr;
    if (pending != None) {
      old = StraightPath("OldPath", Vec3(0), 10);
      r.collision->nextPath = old;
      if (pending == Gone) Objects::Destroy(old);
    }
    const size_t before = r.slide->childCount();
    Ref<GameObject> marker = Marker("SlideSpawnCheck");
    Enter(marker.get());
    EXPECT_FALSE(marker) << "the marker is single-use";
    if (pending == Live) {
      EXPECT_EQ(r.slide->childCount(), before);
      EXPECT_EQ(r.collision->nextPath.get(), old);
      Objects::Destroy(old);
    } else {
      ASSERT_EQ(r.slide->childCount(), before + 1);
      GameObject* patch = r.slide->child(before);
      ASSERT_TRUE(r.collision->nextPath);
      EXPECT_EQ(r.collision->nextPath->parent(), patch) << "the new patch's own path";
    }
    r.collision->nextPath.reset();
  }
}

TEST_F(Dispatch, PathSwitchHandsThePendingPathToTheMover) {
  GameObject* start = StraightPath("Start", Vec3(0), 100);
  r.mover->SetPath(start);
  r.mover->StartMoving();
  GameObject* next = StraightPath("Next", Vec3(0, 0, 5), 50);
  r.collision->nextPath = next;
  Ref<GameObject> marker = Marker("PathSwitchCheck");
  Enter(marker.get());
  EXPECT_FALSE(marker);
  EXPECT_EQ(r.mover->path(), next);
  EXPECT_TRUE(r.mover->moveToPath);
  EXPECT_FALSE(r.collision->nextPath);
  EXPECT_TRUE(r.mover->moving());
}

TEST_F(Dispatch, DestroyMarkerRemovesItsWholePatch) {
  Ref<GameObject> patch = engine.CreateObject("Patch", nullptr);
  Ref<GameObject> coin = engine.CreateObject("coin", patch.get());
  GameObject* marker = Marker("SlideDestroyCheck", patch.get());
  Enter(marker);
  EXPECT_FALSE(patch);
  EXPECT_FALSE(coin);
}

TEST_F(Dispatch, ActivatorShowsTheRowItNames) {
  Patch p = BuildPatch(PatchLayout{});
  // Far ahead of the rider, so that only Enter below meets the activators (at
  // the origin the first frame's contacts would reveal the rows they drew).
  p.root->transform().SetLocalPosition(Vec3(0, 0, 1000));
  engine.Frame(kDt);
  for (int row : {0, 1, 2}) {
    SCOPED_TRACE(row);
    GameObject* group = p.coins->child(static_cast<size_t>(row));
    GameObject* act = group->child(3);
    act->SetName(std::to_string(row));
    Enter(act);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(group->child(i)->activeSelf(), i == row) << i;
    EXPECT_TRUE(act->activeSelf()) << "activators stay";
  }
}

TEST_F(Dispatch, CoinWithoutMagnetIsCollectedAtOnce) {
  r.coinsText->text = "41";
  Ref<GameObject> coin = Coin(Vec3(0, 0, 1));
  Enter(coin.get());
  EXPECT_FALSE(coin);
  EXPECT_EQ(r.coinsText->text, "42");
  EXPECT_EQ(SoundsOf(trace, r.rider), std::vector<std::string>{"oneshot coin"});
}

TEST_F(Dispatch, MagnetCoinFollowsTheCapsuleAndIsCollectedOnTheSecondContact) {
  r.power->PowerupCollected("Magnet");
  Ref<GameObject> coin = Coin(Vec3(0, 0, 2.5f));
  Enter(coin.get());
  ASSERT_TRUE(coin);
  auto* follow = coin->GetComponent<FollowScript>();
  ASSERT_NE(follow, nullptr);
  EXPECT_EQ(follow->target.get(), &r.capsule->transform());
  EXPECT_EQ(r.coinsText->text, "0");
  EXPECT_TRUE(SoundsOf(trace, r.rider).empty());

  Enter(coin.get());  // the body meets it
  EXPECT_FALSE(coin);
  EXPECT_EQ(r.coinsText->text, "1");

  // A coin already following is collected after the Magnet has ended too
  // (this one starts far enough away not to reach the rider meanwhile).
  Ref<GameObject> late = Coin(Vec3(0, 0, 500));
  Enter(late.get());
  Run(6.1f);
  ASSERT_FALSE(r.power->isMagnet);
  ASSERT_TRUE(late);
  Enter(late.get());
  EXPECT_FALSE(late);
  EXPECT_EQ(r.coinsText->text, "2");
}

TEST_F(Dispatch, HurdlesFartherThanOneAndAHalfAreIgnored) {
  struct Case {
    float distance;
    bool shield;
    bool crash, thrown;
  } cases[] = {
      {1.49f, false, true, false}, {1.51f, false, false, false},
      {1.49f, true, false, true},  {1.51f, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.distance << (c.shield ? " shield" : ""));
    ResetRunState();
    r.power->isShield = c.shield;
    GameObject* hurdle = MakeHurdle(engine.CreateObject("Lane1", nullptr), "Rock");
    hurdle->transform().SetPosition(r.rider->transform().position() + Vec3(0, 0, c.distance));
    Enter(hurdle);
    EXPECT_EQ(Constansts::isCrashed, c.crash);
    EXPECT_EQ(r.collision->collidedHurdle.get() == hurdle, c.crash);
    EXPECT_EQ(r.mover->paused(), c.crash);
    EXPECT_EQ(hurdle->HasComponent<Rigidbody>(), c.crash || c.thrown);
    r.mover->Resume();
    r.collision->collidedHurdle.reset();
    r.power->isShield = false;
  }
}

// Long frames through the physics: 4 units a step, so each step's end lies
// far from where the rider's volume met a hurdle. A hurdle met head-on
// crashes the rider though the step has carried it 2.5 past; one brushed
// while still 2.2 away is ignored though the step ends 1.27 beside it.
TEST_F(Dispatch, HurdleReachCountsFromWhereTheRiderMetIt) {
  struct Case {
    const char* name;
    Vec3 at, size;
    bool crash;
  } cases[] = {
      {"met head-on", Vec3(0, 0, 5.5f), Vec3(0.8f, 0.8f, 0.5f), true},
      {"brushed at its near corner", Vec3(1.27f, 0, 8), Vec3(2.2f, 0.8f, 3), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRunState();
    GameObject* path = StraightPath("Ride", Vec3(0), 100);
    r.mover->SetPath(path);
    r.mover->StartMoving();
    engine.Frame(0.4f);  // at z=4 once the hurdle is there
    GameObject* hurdle = MakeHurdle(engine.CreateObject("Lane1", nullptr), "Rock");
    hurdle->transform().SetPosition(c.at);
    hurdle->GetComponent<Collider>()->size = c.size;
    engine.Frame(0.4f);  // the physics sweeps 0 to 4, then the rider steps to 8
    ASSERT_FALSE(Constansts::isCrashed);
    engine.Frame(0.4f);  // the physics sweeps 4 to 8
    EXPECT_EQ(Constansts::isCrashed, c.crash);
    EXPECT_EQ(r.collision->collidedHurdle.get() == hurdle, c.crash);
    r.mover->Resume();
    r.collision->collidedHurdle.reset();
    Objects::Destroy(hurdle->parent());
    Objects::Destroy(path);
    engine.Frame(0.4f);
  }
}

TEST_F(Dispatch, LateralOffsetFollowsLaneAndLean) {
  HurdleSlot s = MakeSlot(Vec3(0, 0, 1));
  EXPECT_FLOAT_EQ(r.collision->LateralOffset(*s.hurdles[0]), -0.3f);
  EXPECT_FLOAT_EQ(r.collision->LateralOffset(*s.hurdles[2]), 0.3f);
  // Upright the left-lean query holds; in a left lean (z near 340) it fails
  // and the always-true right query decides.
  EXPECT_FLOAT_EQ(r.collision->LateralOffset(*s.hurdles[1]), -0.3f);
  r.body->transform().SetLocalEulerAngles(Vec3(0, 0, -20));
  EXPECT_FLOAT_EQ(r.collision->LateralOffset(*s.hurdles[1]), 0.3f);
}

TEST_F(Dispatch, ThrownHurdleIsThrownOnceOnly) {
  r.power->PowerupCollected("Shield");
  HurdleSlot s = MakeSlot(Vec3(-0.5f, 0, 1));  // clear of the capsule
  Ref<GameObject> hurdle = s.hurdles[2];
  Enter(hurdle.get());
  EXPECT_FALSE(Constansts::isCrashed);
  EXPECT_FALSE(r.mover->paused());
  ASSERT_EQ(CountChildren(s.lanes[2], "WaterSplash"), 1u);
  GameObject* splash = s.lanes[2]->FindChild("WaterSplash");
  EXPECT_LT(glm::distance(splash->transform().position(), hurdle->transform().position()), 1e-5f);
  auto* body = hurdle->GetComponent<Rigidbody>();
  ASSERT_NE(body, nullptr);
  EXPECT_FLOAT_EQ(body->mass, 200);
  EXPECT_TRUE(body->useGravity);
  EXPECT_FALSE(body->constrained);

  // One physics step of 0.02 s: the push 35000 x (p.x + 0.3, p.y + 1.5, 5)
  // on 200 kg gives a velocity of 3.5 x that, plus a step of gravity.
  engine.Frame(0.02f);
  const Vec3 v = body->velocity;
  EXPECT_NEAR(v.x, 3.5f * (0.2f + 0.3f), 1e-3f);
  EXPECT_NEAR(v.y, 3.5f * (0.1f + 1.5f) - 9.81f * 0.02f, 1e-3f);
  EXPECT_NEAR(v.z, 3.5f * 5, 1e-3f);

  Enter(hurdle.get());  // a second contact
  EXPECT_EQ(CountChildren(s.lanes[2], "WaterSplash"), 1u);
  EXPECT_EQ(SoundsOf(trace, r.rider), std::vector<std::string>{"oneshot hit"});
  engine.Frame(0.02f);
  EXPECT_NEAR(body->velocity.z, v.z, 1e-3f) << "no second push";

  Run(2.9f, 0.02f);
  EXPECT_TRUE(hurdle);
  Run(0.1f, 0.02f);
  EXPECT_FALSE(hurdle) << "gone 3 s after the throw";
}

TEST_F(Dispatch, PowerupContactPlaysItsSoundAndSwitchesItOn) {
  GameObject* pu = Objects::Instantiate(PowerupTemplate("Flash Powerup(Clone)"), Vec3(0, 0, 1));
  Enter(pu);
  EXPECT_TRUE(r.power->isFlash);
  EXPECT_FLOAT_EQ(r.mover->speed, 30);
  EXPECT_EQ(SoundsOf(trace, pu), std::vector<std::string>{"play powerup"});
  EXPECT_TRUE(pu->activeInHierarchy()) << "the power-up object is left where it is";
}

class SoundSwitch : public Dispatch, public ::testing::WithParamInterface<int> {};

TEST_P(SoundSwitch, SfxSilencesSoundsOnly) {
  const bool soundOn = GetParam() == 0;
  Settings::SetInt("Sfx", GetParam());
  Ref<GameObject> coin = Coin(Vec3(0, 0, 1));
  Enter(coin.get());
  GameObject* pu = Objects::Instantiate(PowerupTemplate("Shield"), Vec3(0, 0, 1));
  Enter(pu);
  HurdleSlot s = MakeSlot(Vec3(0, 0, 1));
  Enter(s.hurdles[0]);

  EXPECT_FALSE(coin);
  EXPECT_EQ(r.coinsText->text, "1");
  EXPECT_TRUE(r.power->isShield);
  EXPECT_TRUE(s.hurdles[0]->HasComponent<Rigidbody>());
  EXPECT_EQ(CountChildren(s.lanes[0], "WaterSplash"), 1u);
  const auto riderSounds = SoundsOf(trace, r.rider);
  const auto powerupSounds = SoundsOf(trace, pu);
  if (soundOn) {
    EXPECT_EQ(riderSounds, (std::vector<std::string>{"oneshot coin", "oneshot hit"}));
    EXPECT_EQ(powerupSounds, std::vector<std::string>{"play powerup"});
  } else {
    EXPECT_TRUE(riderSounds.empty());
    EXPECT_TRUE(powerupSounds.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Sfx, SoundSwitch, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "On" : "Off"; });

// The same rules reached through the physics step: the magnet field meets a
// coin, the coin flies to the capsule, and the capsule's own contact collects it.
TEST_F(Dispatch, MagnetCoinIsCollectedWhenTheBodyMeetsItThroughPhysics) {
  r.power->PowerupCollected("Magnet");
  Ref<GameObject> coin = Coin(Vec3(0, 0, 2.8f));
  coin->GetComponent<Collider>()->size = Vec3(0.3f);
  engine.Frame(kDt);  // the field (radius 3) overlaps it
  ASSERT_TRUE(coin);
  ASSERT_TRUE(coin->HasComponent<FollowScript>());
  EXPECT_EQ(r.coinsText->text, "0");
  for (int i = 0; i < 5 && coin; ++i) engine.Frame(kDt);
  EXPECT_FALSE(coin);
  EXPECT_EQ(r.coinsText->text, "1");
}

TEST_F(Dispatch, RiderMovingThroughMarkersSpawnsAndSwitchesThroughPhysics) {
  GameObject* start = StraightPath("Start", Vec3(0), 100);
  r.mover->SetPath(start);
  r.mover->StartMoving();
  Ref<GameObject> spawn = Marker("SlideSpawnCheck");
  spawn->transform().SetPosition(Vec3(0, 0, 2));
  spawn->GetComponent<Collider>()->size = Vec3(4, 4, 0.2f);
  Ref<GameObject> sw = Marker("PathSwitchCheck");
  sw->transform().SetPosition(Vec3(0, 0, 4));
  sw->GetComponent<Collider>()->size = Vec3(4, 4, 0.2f);
  const size_t before = r.slide->childCount();
  Run(0.3f, 0.1f);  // 3 units at speed 10: through the spawn marker only
  EXPECT_FALSE(spawn);
  EXPECT_TRUE(sw);
  ASSERT_EQ(r.slide->childCount(), before + 1);
  GameObject* newPath = r.collision->nextPath.get();
  ASSERT_NE(newPath, nullptr);
  Run(0.2f, 0.1f);
  EXPECT_FALSE(sw);
  EXPECT_EQ(r.mover->path(), newPath);
  EXPECT_FALSE(r.collision->nextPath);
}

}  // namespace
