#include <gtest/gtest.h>

#include <cmath>

#include "platform/Engine.h"
#include "platform/TweenEngine.h"

namespace flume {
namespace {

// Counts the "Done" messages it gets; optionally reacts to them.
class DoneCounter : public Script {
 public:
  int done = 0;
  std::function<void()> onDone;
  void Done() {
    ++done;
    if (onDone) onDone();
  }
  const MessageTable& Messages() const override {
    static const MessageTable t{On("Done", &DoneCounter::Done)};
    return t;
  }
};

// Angle in degrees between two rotations.
float AngleBetween(const Quat& a, const Quat& b) {
  const float d = std::min(1.0f, std::abs(glm::dot(a, b)));
  return glm::degrees(2.0f * std::acos(d));
}

class TweenTest : public ::testing::Test {
 protected:
  Engine engine;
  GameObject* obj = engine.CreateObject("Thing", nullptr);
  void Run(float seconds, float dt) {
    const int frames = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < frames; ++i) engine.Frame(dt);
  }
};

TEST(Ease, StandardCurvesAtSamplePoints) {
  struct Case {
    Ease ease;
    float t, expected;
  } cases[] = {
      {Ease::Linear, 0, 0},           {Ease::Linear, 0.3f, 0.3f},
      {Ease::Linear, 1, 1},           {Ease::EaseOutExpo, 0, 0},
      {Ease::EaseOutExpo, 0.1f, 0.5f}, {Ease::EaseOutExpo, 0.5f, 0.96875f},
      {Ease::EaseOutBack, 0, 0},      {Ease::EaseOutBack, 0.5f, 1.0876975f},
      {Ease::EaseOutBack, 0.8f, 1.0464506f}, {Ease::EaseOutBack, 1, 1},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f)
        << "ease " << static_cast<int>(c.ease) << " at " << c.t;
  // The end lands exactly on 1, not merely close to it.
  EXPECT_EQ(Evaluate(Ease::EaseOutExpo, 1), 1.0f);
  EXPECT_EQ(Evaluate(Ease::EaseOutBack, 1), 1.0f);
  // easeOutBack overshoots on the way.
  EXPECT_GT(Evaluate(Ease::EaseOutBack, 0.6f), 1.05f);
}

TEST_F(TweenTest, EndsExactlyOnTargetAndSendsItsMessageOnce) {
  auto* counter = obj->AddComponent<DoneCounter>();
  GameObject* other = engine.CreateObject("Listener", nullptr);
  auto* otherCounter = other->AddComponent<DoneCounter>();
  obj->transform().SetLocalPosition(Vec3(1, 2, 3));

  TweenSpec move;
  move.target = Vec3(-4.3f, 7.1f, 0.37f);
  move.duration = 0.5f;
  move.ease = Ease::EaseOutBack;
  move.completeMessage = "Done";
  TweenHandle h = Tween::Start(*obj, move);

  TweenSpec scale;
  scale.kind = TweenKind::Scale;
  scale.target = Vec3(2.5f, 0.3f, -1);
  scale.duration = 0.35f;
  scale.ease = Ease::EaseOutExpo;
  scale.completeMessage = "Done";
  scale.completeTarget = other;
  Tween::Start(*obj, scale);

  EXPECT_TRUE(h.running());
  EXPECT_TRUE(Tween::IsTweening(*obj));
  Run(1.0f, 0.07f);  // frame times that do not divide the durations
  EXPECT_EQ(obj->transform().localPosition(), move.target);
  EXPECT_EQ(obj->transform().localScale(), scale.target);
  EXPECT_EQ(counter->done, 1);       // the move's message, to the tweened object
  EXPECT_EQ(otherCounter->done, 1);  // the scale's message, to its chosen target
  EXPECT_FALSE(h.running());
  EXPECT_FALSE(Tween::IsTweening(*obj));
  EXPECT_EQ(engine.tweens().count(), 0u);
}

TEST_F(TweenTest, ValueFollowsTheEaseOverTime) {
  Tween::MoveLocal(*obj, Vec3(8, 0, 0), 1.0f, 0, Ease::EaseOutExpo);
  Run(0.25f, 0.125f);
  EXPECT_NEAR(obj->transform().localPosition().x, 8 * Evaluate(Ease::EaseOutExpo, 0.25f), 1e-4f);
  Run(0.25f, 0.125f);
  EXPECT_NEAR(obj->transform().localPosition().x, 8 * Evaluate(Ease::EaseOutExpo, 0.5f), 1e-4f);
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
  Tween::MoveLocal(*obj, Vec3(10, 0, 0), 1.0f, 0.5f);
  Run(0.25f, 0.125f);
  EXPECT_EQ(obj->transform().localPosition(), Vec3(0));  // still waiting
  obj->transform().SetLocalPosition(Vec3(6, 4, 0));      // moved by a script during the delay
  Run(0.25f, 0.125f);                                    // the delay ends now
  EXPECT_EQ(obj->transform().localPosition(), Vec3(6, 4, 0));
  Run(0.5f, 0.125f);
  EXPECT_NEAR(obj->transform().localPosition().x, 8, 1e-4f);  // halfway from (6,4) to (10,0)
  EXPECT_NEAR(obj->transform().localPosition().y, 2, 1e-4f);
  Run(0.5f, 0.125f);
  EXPECT_EQ(obj->transform().localPosition(), Vec3(10, 0, 0));
}

// Tweens started by scripts inside a frame keep time like waits do: a 0.5-s
// tween started in frame 1 ends in frame 31 at 60 frames/s, and one that ends
// in the frame a sequence starts its successor still reaches its target.
TEST_F(TweenTest, TweensStartedDuringAFrameCountFromThatFrame) {
  struct Chain : Script {
    Vec3 seenAtSuccessor{-1};
    uint64_t firstDoneFrame = 0;
    void Start() override {
      Tween::MoveLocal(gameObject(), Vec3(5, 0, 0), 0.5f);
      StartSequence(Successor());
    }
    Sequence Successor() {
      co_await Wait(0.5);
      seenAtSuccessor = gameObject().transform().localPosition();
      Tween::MoveLocal(gameObject(), Vec3(5, 5, 0), 0.5f);
    }
  };
  engine.BeginBuild();
  GameObject* mover = engine.CreateObject("Mover", nullptr);
  Chain* chain = mover->AddComponent<Chain>();
  engine.EndBuild();
  for (int frame = 1; frame <= 30; ++frame) engine.Frame(1 / 60.0f);
  // Frame 31 is where both the wait and the first tween end.
  EXPECT_LT(mover->transform().localPosition().x, 5);
  engine.Frame(1 / 60.0f);
  EXPECT_EQ(mover->transform().localPosition().x, 5);
  EXPECT_EQ(mover->transform().localPosition().y, 0);  // the successor starts from here
  EXPECT_NE(chain->seenAtSuccessor, Vec3(-1));
  for (int frame = 0; frame < 30; ++frame) engine.Frame(1 / 60.0f);
  EXPECT_EQ(mover->transform().localPosition(), Vec3(5, 5, 0));
}

TEST_F(TweenTest, NewestRunningTweenOfAKindWins) {
  TweenHandle first = Tween::MoveLocal(*obj, Vec3(8, 0, 0), 1.0f);
  TweenHandle spin = Tween::RotateLocal(*obj, Vec3(0, 90, 0), 1.0f);
  // Pending with a delay: does not cancel the running one until it starts.
  TweenHandle delayed = Tween::MoveLocal(*obj, Vec3(0, 0, -8), 1.0f, 0.75f);
  Run(0.25f, 0.125f);
  EXPECT_TRUE(first.running());
  EXPECT_NEAR(obj->transform().localPosition().x, 2, 1e-4f);

  TweenHandle second = Tween::MoveLocal(*obj, Vec3(2, 8, 0), 1.0f);
  EXPECT_FALSE(first.running());  // cancelled at once
  EXPECT_TRUE(spin.running());    // another kind is left alone
  EXPECT_TRUE(delayed.running());
  Run(0.25f, 0.125f);
  EXPECT_NEAR(obj->transform().localPosition().x, 2, 1e-4f);  // from x = 2, not from 0
  EXPECT_NEAR(obj->transform().localPosition().y, 2, 1e-4f);

  Run(0.25f, 0.125f);  // the delayed one starts and takes over
  EXPECT_FALSE(second.running());
  EXPECT_TRUE(delayed.running());
  const Vec3 at = obj->transform().localPosition();
  EXPECT_NEAR(at.y, 4, 1e-4f);
  Run(1.0f, 0.125f);
  EXPECT_EQ(obj->transform().localPosition(), Vec3(0, 0, -8));
  EXPECT_NEAR(AngleBetween(obj->transform().localRotation(), EulerToQuat(Vec3(0, 90, 0))), 0, 0.05f);
}

TEST_F(TweenTest, InactiveObjectHoldsItsTweenAndDelay) {
  GameObject* child = engine.CreateObject("Child", obj);
  Tween::MoveLocal(*child, Vec3(4, 0, 0), 1.0f, 0.5f);
  obj->SetActive(false);  // the parent: the child is inactive in the hierarchy
  Run(2.0f, 0.125f);
  EXPECT_EQ(child->transform().localPosition(), Vec3(0));
  EXPECT_TRUE(Tween::IsTweening(*child));
  obj->SetActive(true);
  Run(0.375f, 0.125f);  // the delay had not run down while inactive
  EXPECT_EQ(child->transform().localPosition(), Vec3(0));
  Run(0.625f, 0.125f);
  EXPECT_NEAR(child->transform().localPosition().x, 2, 1e-4f);
  obj->SetActive(false);
  Run(1.0f, 0.125f);
  EXPECT_NEAR(child->transform().localPosition().x, 2, 1e-4f);
  obj->SetActive(true);
  Run(0.5f, 0.125f);
  EXPECT_EQ(child->transform().localPosition(), Vec3(4, 0, 0));
}

TEST_F(TweenTest, SpeedSetsTheDuration) {
  struct Case {
    TweenKind kind;
    Vec3 from, to;
    float speed, duration;
  } cases[] = {
      {TweenKind::Move, Vec3(0), Vec3(6, 0, 8), 5, 2},             // 10 units at 5/s
      {TweenKind::Rotate, Vec3(0, 350, 0), Vec3(0, 10, 0), 40, 0.5f},  // 20 degrees the short way
      {TweenKind::Scale, Vec3(1), Vec3(1, 3, 1), 4, 0.5f},
  };
  for (const Case& c : cases) {
    GameObject* o = engine.CreateObject("Speedy", nullptr);
    auto* counter = o->AddComponent<DoneCounter>();
    if (c.kind == TweenKind::Move) o->transform().SetLocalPosition(c.from);
    if (c.kind == TweenKind::Rotate) o->transform().SetLocalEulerAngles(c.from);
    if (c.kind == TweenKind::Scale) o->transform().SetLocalScale(c.from);
    TweenSpec s;
    s.kind = c.kind;
    s.target = c.to;
    s.duration = 100;  // replaced by the speed
    s.speed = c.speed;
    s.completeMessage = "Done";
    Tween::Start(*o, s);
    const float dt = 1.0f / 32;
    Run(c.duration - dt, dt);
    EXPECT_EQ(counter->done, 0) << "kind " << static_cast<int>(c.kind);
    Run(2 * dt, dt);
    EXPECT_EQ(counter->done, 1) << "kind " << static_cast<int>(c.kind);
  }
}

TEST_F(TweenTest, AxisSubsetKeepsTheOtherAxes) {
  obj->transform().SetLocalPosition(Vec3(1, 2, 3));
  TweenSpec s;
  s.target = Vec3(10, 20, 30);
  s.axisY = false;
  s.duration = 0.5f;
  Tween::Start(*obj, s);
  Run(0.25f, 0.125f);
  EXPECT_NEAR(obj->transform().localPosition().x, 5.5f, 1e-4f);
  EXPECT_EQ(obj->transform().localPosition().y, 2);
  Run(0.25f, 0.125f);
  EXPECT_EQ(obj->transform().localPosition(), Vec3(10, 2, 30));

  // Rotation about one axis only.
  obj->transform().SetLocalEulerAngles(Vec3(10, 20, 30));
  TweenSpec r;
  r.kind = TweenKind::Rotate;
  r.target = Vec3(0, 200, 0);
  r.axisX = r.axisZ = false;
  r.duration = 0.25f;
  Tween::Start(*obj, r);
  Run(0.25f, 0.125f);
  EXPECT_NEAR(AngleBetween(obj->transform().localRotation(), EulerToQuat(Vec3(10, 200, 30))), 0,
              0.05f);
}

TEST_F(TweenTest, WorldSpaceMoveUnderAMovedParent) {
  GameObject* child = engine.CreateObject("Child", obj);
  obj->transform().SetLocalPosition(Vec3(5, 0, 0));
  obj->transform().SetLocalEulerAngles(Vec3(0, 90, 0));
  TweenSpec s;
  s.local = false;
  s.target = Vec3(5, 0, 4);
  s.duration = 0.25f;
  Tween::Start(*child, s);
  Run(0.25f, 0.125f);
  const Vec3 p = child->transform().position();
  EXPECT_NEAR(glm::length(p - s.target), 0, 1e-4f);
}

TEST_F(TweenTest, RotatesTheShorterWayRound) {
  obj->transform().SetLocalEulerAngles(Vec3(0, 350, 0));
  Tween::RotateLocal(*obj, Vec3(0, 10, 0), 1.0f);
  Run(0.25f, 0.125f);
  EXPECT_NEAR(AngleBetween(obj->transform().localRotation(), EulerToQuat(Vec3(0, 355, 0))), 0, 0.05f);
  Run(0.25f, 0.125f);
  EXPECT_NEAR(AngleBetween(obj->transform().localRotation(), QuatIdentity()), 0, 0.05f);
  Run(0.5f, 0.125f);
  EXPECT_NEAR(AngleBetween(obj->transform().localRotation(), EulerToQuat(Vec3(0, 10, 0))), 0, 0.01f);

  // Each axis on its own: x goes 20 -> 300 through 0 (-80), z goes 170 -> 200 (+30).
  obj->transform().SetLocalEulerAngles(Vec3(20, 0, 170));
  Tween::RotateLocal(*obj, Vec3(300, 0, 200), 1.0f);
  Run(0.5f, 0.125f);
  EXPECT_NEAR(AngleBetween(obj->transform().localRotation(), EulerToQuat(Vec3(-20, 0, 185))), 0, 0.05f);
}

TEST_F(TweenTest, CancelAndDestroyedObjectsAndMessagesThatChangeThings) {
  GameObject* victim = engine.CreateObject("Victim", nullptr);
  GameObject* chained = engine.CreateObject("Chained", nullptr);
  auto* counter = obj->AddComponent<DoneCounter>();
  TweenHandle victimTween = Tween::MoveLocal(*victim, Vec3(0, 5, 0), 1.0f);
  TweenHandle chainedTween;
  // The completion message destroys another tweened object and starts new tweens.
  counter->onDone = [&] {
    Objects::Destroy(victim);
    chainedTween = Tween::MoveLocal(*chained, Vec3(3, 0, 0), 0.25f);
    Tween::ScaleTo(*obj, Vec3(2), 0.25f);
  };
  TweenSpec s;
  s.target = Vec3(1, 0, 0);
  s.duration = 0.25f;
  s.completeMessage = "Done";
  Tween::Start(*obj, s);
  for (int i = 0; i < 20; ++i) Tween::RotateLocal(*obj, Vec3(0, 3.0f * i, 0), 5.0f, 0.01f * i);
  Run(0.25f, 0.125f);
  EXPECT_EQ(counter->done, 1);
  EXPECT_TRUE(chainedTween.running());
  Run(0.125f, 0.125f);
  EXPECT_FALSE(victimTween.running());  // dropped with its object, silently
  Run(0.125f, 0.125f);
  EXPECT_EQ(chained->transform().localPosition(), Vec3(3, 0, 0));
  EXPECT_EQ(obj->transform().localScale(), Vec3(2));
  EXPECT_EQ(counter->done, 1);

  // Cancelling stops the tween where it is and sends nothing.
  TweenSpec back = s;
  back.target = Vec3(-1, 0, 0);
  back.duration = 1;
  TweenHandle h = Tween::Start(*obj, back);
  Run(0.5f, 0.125f);
  h.Cancel();
  const Vec3 at = obj->transform().localPosition();
  Run(1.0f, 0.125f);
  EXPECT_EQ(obj->transform().localPosition(), at);
  EXPECT_EQ(counter->done, 1);
  EXPECT_TRUE(Tween::IsTweening(*obj));  // the long rotations
  Tween::CancelAll(*obj);
  EXPECT_FALSE(Tween::IsTweening(*obj));
  EXPECT_EQ(engine.tweens().count(), 0u);
}

TEST_F(TweenTest, GameTimeDrivesTweens) {
  Tween::MoveLocal(*obj, Vec3(4, 0, 0), 1.0f);
  engine.time().timeScale = 0;
  Run(1.0f, 0.125f);
  EXPECT_EQ(obj->transform().localPosition(), Vec3(0));
  engine.time().timeScale = 0.5f;
  Run(1.0f, 0.125f);
  EXPECT_NEAR(obj->transform().localPosition().x, 2, 1e-4f);
}

}  // namespace
}  // namespace flume
