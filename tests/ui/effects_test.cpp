// Presentation effects: the panning menu background, the button rocking, the
// blink, the texture scroll and the turntable.

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "MenusFixture.h"
#include "ui/BGAnimationScript.h"
#include "ui/BlinkScript.h"
#include "ui/ButtonAnimationScript.h"
#include "ui/RotateScript.h"
#include "ui/TextureAnimScript.h"

using namespace flume;
using flume::testing::EngineTest;

namespace {

// ---- BGAnimationScript ----

class MenuBackground : public EngineTest {
 protected:
  BGAnimationScript* bg = nullptr;
  GameObject* front = nullptr;  // last child at the start
  GameObject* behind = nullptr;

  void Make(float x, float y, float speed, std::vector<Sprite> pictures = {"p0", "p1", "p2"}) {
    Build([&] {
      GameObject* root = Objects::Create("Background");
      for (const char* name : {"A", "B"}) {
        GameObject* img = Objects::Create(name, root);
        img->AddComponent<Image>()->sprite = "start";
        img->AddComponent<Animator>()->AddParameter("doFade", false);
      }
      // Child order is drawing order here: A is created first and lies behind, B covers it. The
      // script swaps the two as it runs, while these pointers keep naming the same objects.
      behind = root->child(0);
      front = root->child(1);
      bg = root->AddComponent<BGAnimationScript>();
      bg->bgImages = std::move(pictures);
      bg->positionXMovement = x;
      bg->positionYMovement = y;
      bg->speed = speed;
    });
  }
  static bool Fading(GameObject* o) { return o->GetComponent<Animator>()->GetBool("doFade"); }

  // One pan as seen from outside: which image, where to, when it started and arrived.
  struct Pan {
    GameObject* image;
    int direction;
    Sprite picture;
    Vec3 from, target;
    // An arrival of -1 marks a pan that was still under way when the watch ended.
    double started, arrived = -1;
  };
  // Runs `seconds` and reports every pan that started in that time.
  std::vector<Pan> Watch(double seconds) {
    // Finds pans by comparing the selected image after each frame with the one before, which works
    // because the two images take turns. The comparison starts from null on every call, so a pan
    // already under way is reported again as a new one.
    std::vector<Pan> pans;
    GameObject* selected = nullptr;
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
      std::map<GameObject*, Vec3> before;
      // Positions are saved before the frame because the frame that selects an image may also move
      // it, and the starting point would be lost.
      for (GameObject* c : bg->gameObject().children()) before[c] = c->transform().localPosition();
      engine.Frame(kDt);
      GameObject* s = bg->selectedBg.get();
      if (s != selected) {
        pans.push_back(Pan{s, bg->animNum, s->GetComponent<Image>()->sprite, before[s],
                           bg->GetTargetPosition(), Time::time() - kDt});
        selected = s;
      }
      // Compares with the target stored at the start. On arrival the script has already drawn the
      // next direction, so asking it again would give the next pan's target.
      if (!pans.empty() && pans.back().arrived < 0 && s->transform().localPosition() == pans.back().target)
        pans.back().arrived = Time::time();
    }
    return pans;
  }
};

TEST_F(MenuBackground, FirstPanGoesUpFromTheSceneLayoutAfterOneSecond) {
  Make(100, 60, 30);
  Frames(59);  // the wait of 1 s counts from the first frame
  EXPECT_EQ(front->transform().localPosition(), Vec3(0));
  EXPECT_FALSE(bg->selectedBg);
  // The pan starts at 1 s, takes 60 / 30 = 2 s and is followed by a 0.5 s pause, so the second is
  // due at 3.5 s. This watch ends just before that and must see exactly one.
  std::vector<Pan> pans = Watch(2.5);
  ASSERT_EQ(pans.size(), 1u);
  EXPECT_EQ(pans[0].image, front);
  EXPECT_NEAR(pans[0].started, 1.0, 2 * kDt);
  EXPECT_EQ(pans[0].from, Vec3(0));
  EXPECT_EQ(pans[0].target, Vec3(0, 60, 0));
  EXPECT_NEAR(pans[0].arrived - pans[0].started, 2.0, 2 * kDt);  // 60 units at 30 a second
  // On arrival the front image fades and the one behind gets its place and picture.
  EXPECT_TRUE(Fading(front));
  // Direction 0 belongs to the opening pan alone. A nonzero value shows that the next direction is
  // drawn on arrival, which is why the image behind can already wait opposite its target.
  EXPECT_NE(bg->animNum, 0);
  EXPECT_EQ(behind->transform().localPosition(), -bg->GetTargetPosition());
  EXPECT_NE(behind->GetComponent<Image>()->sprite, "p0") << "picture 0 is never the first new one";
}

TEST_F(MenuBackground, ImagesTakeTurnsWithoutRepeatingADirectionOrAPicture) {
  Make(100, 50, 100, {"p0", "p1", "p2", "p3"});
  std::vector<Pan> pans = Watch(90);
  // Even if every pan were a horizontal one of 2 s plus the 0.5 s pause, 90 s would hold about 35,
  // so 20 leaves ample room.
  ASSERT_GT(pans.size(), 20u);
  // Starts at the second pan: the first has no predecessor and leaves from the scene layout, not
  // from the far side.
  for (size_t i = 1; i < pans.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(pans[i].image, pans[i - 1].image);
    EXPECT_NE(pans[i].direction, pans[i - 1].direction);
    EXPECT_NE(pans[i].picture, pans[i - 1].picture);
    // Each later pan crosses from the opposite side of its target, at speed:
    // 200 units horizontally in 2 s, 100 vertically in 1 s.
    EXPECT_EQ(pans[i].from, -pans[i].target);
    // Directions 1 and 2 run along x, 3 and 4 along y.
    const bool horizontal = pans[i].direction <= 2;
    EXPECT_EQ(glm::length(pans[i].target) * 2, horizontal ? 200 : 100);
    // The last pan may be cut off by the end of the watch and then has no arrival time.
    if (pans[i].arrived > 0) {
      EXPECT_NEAR(pans[i].arrived - pans[i].started, horizontal ? 2.0 : 1.0, 2 * kDt);
    }
    // The next pan starts 0.5 s after this one arrived.
    if (i + 1 < pans.size()) {
      EXPECT_NEAR(pans[i + 1].started - pans[i].arrived, 0.5, 2 * kDt);
    }
  }
}

TEST_F(MenuBackground, ThePreviousImageGoesBehindHalfASecondIntoThePan) {
  Make(100, 100, 50);
  std::vector<Pan> pans = Watch(1 + 2 + 0.5 + 0.1);  // the second pan has just begun
  ASSERT_EQ(pans.size(), 2u);
  EXPECT_EQ(bg->gameObject().child(0), behind) << "still behind for the first 0.5 s";
  EXPECT_TRUE(Fading(front));
  // Called only to run half a second of frames, which takes the pan from about 0.1 s to 0.6 s,
  // past the swap at 0.5 s.
  Watch(0.5);
  EXPECT_EQ(bg->gameObject().child(0), front);
  EXPECT_EQ(bg->gameObject().child(1), behind);
  EXPECT_FALSE(Fading(front));
  // The pan of a picture also makes it opaque again.
  EXPECT_EQ(behind->GetComponent<Image>()->color, Vec4(1));
}

TEST_F(MenuBackground, DrawsNeverRepeatTheCurrentValue) {
  Make(10, 10, 10, {"p0", "p1"});
  for (int i = 0; i < 50; ++i) {
    const int drawn = bg->GetAnimNum();
    EXPECT_NE(drawn, bg->animNum);
    EXPECT_GE(drawn, 1);
    EXPECT_LE(drawn, 4);
    // GetAnimNum() only returns its draw, so the test stores it to make the next draw avoid it.
    // GetBg() updates bgNum by itself, and with two pictures it has to alternate.
    bg->animNum = drawn;
    const int old = bg->bgNum;
    const Sprite p = bg->GetBg();
    EXPECT_NE(bg->bgNum, old);
    EXPECT_EQ(p, bg->bgImages[static_cast<size_t>(bg->bgNum)]);
  }
}

// With a single picture no draw can differ from the current one, so drawing until it does would
// never end. The 300 frames are 5 s, in which several of these short pans come and go.
TEST_F(MenuBackground, FewerThanTwoPicturesDoNotHang) {
  Make(10, 10, 100, {"only"});
  Frames(300);
  EXPECT_EQ(bg->GetBg(), "only");
  bg->bgImages.clear();
  Frames(300);
  EXPECT_EQ(bg->GetBg(), "");
}

// ---- ButtonAnimationScript ----

class ButtonRock : public EngineTest {
 protected:
  GameObject* button = nullptr;
  void Make(float delay) {
    Build([&] {
      button = Objects::Create("Play");
      button->AddComponent<ButtonAnimationScript>()->delay = delay;
    });
  }
  float Z() const { return button->transform().eulerAngles().z; }  // in [0, 360)
  float Scale() const { return button->transform().localScale().x; }
};

TEST_F(ButtonRock, BurstsOfThreeRocksEveryDelayPlusOnePointTwoSeconds) {
  Make(2);
  // Sample the z angle: a rock tips it left (towards 356.5) first.
  std::vector<double> burstStarts;
  bool wasUpright = true;
  double lastTilt = -10;
  for (int i = 0; i < static_cast<int>(9.0 / kDt); ++i) {
    engine.Frame(kDt);
    const float z = Z();
    // A tilt to the left reads as just under 360, so the signed difference from 0 is used: 356.5
    // becomes -3.5.
    const bool upright = std::abs(DeltaDegrees(0, z)) < 1e-3f;
    // The button also passes through upright within a burst, so a tilt opens a new one only after
    // more than a second of rest. With a delay of 2 the rest is 3.2 - 1.8 = 1.4 s; a delay under
    // about 1.6 would need a smaller limit.
    if (wasUpright && !upright && Time::time() - lastTilt > 1.0) burstStarts.push_back(Time::time());
    if (!upright) lastTilt = Time::time();
    wasUpright = upright;
  }
  // A fourth burst would begin at 11.6 s, beyond the 9 s sampled.
  ASSERT_EQ(burstStarts.size(), 3u);
  // Bursts begin 2, 5.2 and 8.4 s after the first frame.
  EXPECT_NEAR(burstStarts[0] - kDt, 2.0, 2 * kDt);
  EXPECT_NEAR(burstStarts[1] - burstStarts[0], 3.2, 2 * kDt);
  EXPECT_NEAR(burstStarts[2] - burstStarts[1], 3.2, 2 * kDt);
}

TEST_F(ButtonRock, OneBurstRocksThreeTimesAndSwellsOnlyInTheFirstAndThirdRock) {
  Make(1);
  Frames(1);
  // The burst's sequence resumes in the frame that reaches 1 s after the
  // first frame; its tweens take their first step in the frame after.
  const double t0 = Time::time() + 1;
  struct Sample {
    double at;
    float minZ, maxZ, scale;
  };
  auto runTo = [&](double t) {
    // The extremes start from 0 on each call, so a sample covers only the stretch since the
    // previous call, while its scale is the value at the end. Times count from the start of the
    // burst and must increase from call to call.
    float lo = 0, hi = 0;
    while (Time::time() < t0 + t - 1e-9) {
      engine.Frame(kDt);
      const float d = DeltaDegrees(0, Z());
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
    return Sample{t, lo, hi, Scale()};
  };
  const Sample preBurst = runTo(0);
  EXPECT_EQ(preBurst.scale, 1);
  // A rock lasts 0.6 s, and its first quarter brings both the full left tilt and the full swell.
  const Sample swell = runTo(0.15);
  EXPECT_NEAR(swell.scale, 1.05f, 1e-4);
  EXPECT_NEAR(swell.minZ, -3.5f, 0.2f);
  const Sample rock1 = runTo(0.6);
  EXPECT_NEAR(rock1.maxZ, 3.5f, 0.2f);
  EXPECT_NEAR(DeltaDegrees(0, Z()), 0, 0.3f);
  const Sample rock2 = runTo(1.2);
  EXPECT_NEAR(rock2.minZ, -3.5f, 0.2f);
  EXPECT_NEAR(rock2.maxZ, 3.5f, 0.2f);
  EXPECT_NEAR(rock2.scale, 1.05f, 1e-4) << "the second rock only rotates";
  // The button stays swollen from the first rock until here, 0.45 s into the third, and shrinks
  // back to 1 in the last 0.15 s.
  runTo(1.65);
  EXPECT_NEAR(Scale(), 1.05f, 1e-4);
  const Sample rock3 = runTo(1.8);
  EXPECT_EQ(rock3.scale, 1);
  EXPECT_NEAR(DeltaDegrees(0, Z()), 0, 1e-3);
  // Quiet until the next burst at 1.2 + delay.
  const Sample quiet = runTo(2.2 - 2 * kDt);
  EXPECT_EQ(quiet.minZ, 0);
  EXPECT_EQ(quiet.maxZ, 0);
  EXPECT_EQ(Scale(), 1);
}

// ---- BlinkScript ----

class Blink : public EngineTest {
 protected:
  GameObject* obj = nullptr;
  MeshRenderer* mesh = nullptr;
  void SetUp() override {
    Build([&] {
      obj = Objects::Create("Beacon");
      mesh = obj->AddComponent<MeshRenderer>();
      obj->AddComponent<BlinkScript>();
    });
  }
  // Times at which the mesh was hidden, over `seconds`.
  std::vector<double> Hides(double seconds) {
    // Counts changes from shown to hidden between frames. A mesh already hidden when the call
    // starts is not counted until it has been shown and hidden again.
    std::vector<double> out;
    bool shown = mesh->enabled;
    const double end = Time::time() + seconds;
    while (Time::time() < end - 1e-9) {
      engine.Frame(kDt);
      if (shown && !mesh->enabled) out.push_back(Time::time());
      shown = mesh->enabled;
    }
    return out;
  }
};

TEST_F(Blink, TenBlinksFromSixToNineSecondsAfterActivation) {
  const double activated = Time::time();
  std::vector<double> hides = Hides(12);
  ASSERT_EQ(hides.size(), 10u);
  EXPECT_NEAR(hides.front() - activated, 6.0, 2 * kDt);
  // Ten blinks have nine gaps of 0.3 s, so the last one begins 2.7 s after the first, at about 8.7
  // s.
  EXPECT_NEAR(hides.back() - hides.front(), 9 * 0.3, 2 * kDt);
  EXPECT_TRUE(mesh->enabled);
}

TEST_F(Blink, DeactivationShowsTheMeshAndStopsAndActivationStartsAfresh) {
  // Stops about a second into the blinking, with several of the ten blinks still to come, so the
  // deactivation below interrupts a running sequence.
  std::vector<double> hides = Hides(7.02);
  ASSERT_FALSE(hides.empty());
  // Catch it hidden, then deactivate: shown at once.
  while (mesh->enabled) engine.Frame(kDt);
  obj->SetActive(false);
  // No frame runs between the deactivation and this check, so the mesh has to be restored by the
  // deactivation itself.
  EXPECT_TRUE(mesh->enabled);
  EXPECT_TRUE(Hides(10).empty()) << "no blinking of its own later";
  obj->SetActive(true);
  const double activated = Time::time();
  hides = Hides(10);
  ASSERT_EQ(hides.size(), 10u);
  EXPECT_NEAR(hides.front() - activated, 6.0, 2 * kDt);
}

// ---- TextureAnimScript ----

class TextureScroll : public flume::testing::MenusTest {
 protected:
  MeshRenderer* rend = nullptr;
  TextureAnimScript* scroll = nullptr;
  void Make(Cordinates axis, int materialNum = 0, int materials = 1) {
    Build([&] {
      GameObject* water = Objects::Create("Water");
      rend = water->AddComponent<MeshRenderer>();
      // The materials exist before the script is added, so an index beyond them is a deliberate
      // case and not a matter of set-up order.
      rend->materials.resize(static_cast<size_t>(materials));
      scroll = water->AddComponent<TextureAnimScript>();
      scroll->cordinate = axis;
      scroll->materialNum = materialNum;
    });
  }
  Vec2 Offset(int material = 0) const {
    return rend->materials[static_cast<size_t>(material)].GetTextureOffset("_MainTex");
  }
};

TEST_F(TextureScroll, OffsetFollowsTheGameClockOnItsAxis) {
  Make(Cordinates::y);
  while (Time::time() < 10 - 1e-9) engine.Frame(0.05f);
  EXPECT_NEAR(Offset().x, 0, 1e-6);
  EXPECT_NEAR(Offset().y, 5, 1e-4);  // 0.5 a second at 10 s
  Make(Cordinates::x);
  engine.Frame(0.05f);
  // The new object shows the full clock offset after a single frame: the offset is computed from
  // the time, not added up frame by frame.
  EXPECT_NEAR(Offset().x, 0.5f * Time::time(), 1e-4);
  EXPECT_EQ(Offset().y, 0);
}

TEST_F(TextureScroll, StandsStillWhileAGateHoldsThenJumpsToTheClock) {
  Make(Cordinates::x);
  for (bool* gate : {&Constansts::isGamePaused, &Constansts::isGameOver, &Constansts::isCrashed}) {
    RunFor(1);
    const Vec2 held = Offset();
    *gate = true;
    RunFor(3);  // game time runs on
    EXPECT_EQ(Offset(), held);
    *gate = false;
    engine.Frame(kDt);
    EXPECT_NEAR(Offset().x, 0.5f * Time::time(), 1e-4);
    // Three seconds held and one frame released give 0.5 * (3 + 1/60), about 1.51. A scroll that
    // added up its steps would move by less than 0.01 here.
    EXPECT_NEAR(Offset().x - held.x, 0.5f * (3 + kDt), 1e-3);  // the jump of 3 s
  }
}

TEST_F(TextureScroll, ScrollsItsOwnMaterialAndIgnoresOneItDoesNotHave) {
  Make(Cordinates::x, 1, 2);
  RunFor(1);
  EXPECT_EQ(Offset(0), Vec2(0));
  EXPECT_GT(Offset(1).x, 0);
  // Index 3 does not exist among two materials: the script must run without touching either.
  Make(Cordinates::x, 3, 2);
  RunFor(1);
  EXPECT_EQ(Offset(0), Vec2(0));
  EXPECT_EQ(Offset(1), Vec2(0));
}

// ---- RotateScript ----

class Turntable : public EngineTest {};

TEST_F(Turntable, TurnsAboutItsOwnUpAxisOnlyWhileSwitchedOn) {
  GameObject* table = nullptr;
  RotateScript* turn = nullptr;
  Build([&] {
    GameObject* tilted = Objects::Create("Tilted");
    // The tilted parent separates the table's own up axis from the world's. A turn about the
    // world's axis would show up in the local x and z angles, which are checked to stay 0.
    tilted->transform().SetLocalEulerAngles(Vec3(0, 0, 30));
    table = Objects::Create("Table", tilted);
    turn = table->AddComponent<RotateScript>();
    turn->speed = 90;
  });
  // Nothing has switched the turntable on yet, so a second at speed 90 must leave it unmoved.
  Frames(60);
  EXPECT_EQ(table->transform().localEulerAngles(), Vec3(0));
  turn->RotateCar(true);
  Frames(60);  // one second
  EXPECT_NEAR(table->transform().localEulerAngles().y, 90, 0.01);
  EXPECT_NEAR(table->transform().localEulerAngles().x, 0, 0.01);
  EXPECT_NEAR(table->transform().localEulerAngles().z, 0, 0.01);
  turn->RotateCar(false);
  Frames(60);
  EXPECT_NEAR(table->transform().localEulerAngles().y, 90, 0.01) << "it stays where it stopped";
}

}  // namespace
