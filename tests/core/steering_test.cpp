// Rider steering: lean states, the eased body and tube, the speed ramp, the
// run-state gate, the start of the ride and the queries of other scripts.

#include <cmath>

#include "Fixtures.h"

namespace flume::testing::runcore {
namespace {

enum class Lean { Straight, Left, Right };

const char* Name(Lean l) { return l == Lean::Left ? "Left" : l == Lean::Right ? "Right" : "Straight"; }

class SteeringTest : public CoreTest {
 protected:
  Rider r;

  void SetUp() override {
    Build([&] { r = MakeRider("Rider"); });
    Frame();  // Start: the script takes its path mover, holder and transform
    Constansts::isGameStarted = true;
  }

  Lean State() const {
    EXPECT_FALSE(r.input->isLeft && r.input->isRight);
    return r.input->isLeft ? Lean::Left : r.input->isRight ? Lean::Right : Lean::Straight;
  }
  void Enter(Lean l) {
    if (l == Lean::Left) r.input->MoveLeft();
    if (l == Lean::Right) r.input->MoveRight();
    if (l == Lean::Straight) r.input->MoveStraight();
  }
  // Everything a lean state sets, checked together.
  void ExpectShows(Lean l) {
    SCOPED_TRACE(Name(l));
    EXPECT_EQ(State(), l);
    EXPECT_EQ(r.animator->GetBool("Left"), l == Lean::Left);
    EXPECT_EQ(r.animator->GetBool("Right"), l == Lean::Right);
    EXPECT_EQ(r.cameraAnimator->GetBool("Left"), l == Lean::Left);
    EXPECT_EQ(r.cameraAnimator->GetBool("Right"), l == Lean::Right);
    const float sign = l == Lean::Left ? -1.0f : l == Lean::Right ? 1.0f : 0.0f;
    EXPECT_EQ(r.input->characterBodyRotAngles, Vec3(0, 0, 20 * sign));
    EXPECT_EQ(r.input->tubeTurnRotAngles, Vec3(0, 0, 22 * sign));
  }
  // Frames until the body and tube have settled on their targets.
  void Settle() {
    for (int i = 0; i < 120; ++i) Frame();
  }
};

float AngleBetween(const Quat& a, const Quat& b) {
  const float d = std::min(1.0f, std::abs(glm::dot(a, b)));
  return 2 * std::acos(d) * 180 / kPi;
}

TEST_F(SteeringTest, LeanStateTransitions) {
  enum Op { kLeft, kRight, kStraight };
  struct Case {
    Lean from;
    Op op;
    Lean to;
  };
  const Case cases[] = {
      {Lean::Straight, kLeft, Lean::Left},     {Lean::Straight, kRight, Lean::Right},
      {Lean::Straight, kStraight, Lean::Straight}, {Lean::Left, kLeft, Lean::Left},
      {Lean::Left, kRight, Lean::Straight},    {Lean::Left, kStraight, Lean::Straight},
      {Lean::Right, kLeft, Lean::Straight},    {Lean::Right, kRight, Lean::Right},
      {Lean::Right, kStraight, Lean::Straight},
  };
  const char* opNames[] = {"Left", "Right", "MoveStraight"};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << Name(c.from) << " --" << opNames[c.op] << "-->");
    r.input->MoveStraight();
    Enter(c.from);
    if (c.op == kLeft) r.input->Left();
    if (c.op == kRight) r.input->Right();
    if (c.op == kStraight) r.input->MoveStraight();
    ExpectShows(c.to);
  }
}

TEST_F(SteeringTest, KeysAndSwipesDriveTheLean) {
  Frame({"d"});
  ExpectShows(Lean::Right);
  Frame({"a"});  // from Right a press passes through Straight
  ExpectShows(Lean::Straight);
  Frame({"a"});
  ExpectShows(Lean::Left);
  Frame({"d"});
  ExpectShows(Lean::Straight);
  Frame({"d"});
  Frame({"s"});
  ExpectShows(Lean::Straight);

  // A held right swipe from Left: Straight in its first frame, Right in the next.
  Enter(Lean::Left);
  SwipeControl::swipeDirection = Swipe::Right;
  Frame();
  ExpectShows(Lean::Straight);
  Frame();
  ExpectShows(Lean::Right);
  Frame();
  ExpectShows(Lean::Right);
  SwipeControl::swipeDirection = Swipe::None;  // lifting keeps the lean
  Frame();
  ExpectShows(Lean::Right);

  // Up and down only log.
  trace.events.clear();
  SwipeControl::swipeDirection = Swipe::Up;
  Frame();
  SwipeControl::swipeDirection = Swipe::Down;
  Frame();
  ExpectShows(Lean::Right);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"Move UP", "Move DOWN"}));
}

TEST_F(SteeringTest, KeyIsHandledBeforeTheSwipeOfTheSameFrame) {
  // "s" then the left swipe ends in Left; the other order would end Straight.
  SwipeControl::swipeDirection = Swipe::Left;
  trace.events.clear();
  Frame({"s"});
  ExpectShows(Lean::Left);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"Move LEFT"});
  // "a" wins over "d" and "s" pressed in the same frame.
  SwipeControl::swipeDirection = Swipe::None;
  r.input->MoveStraight();
  Frame({"s", "d", "a"});
  ExpectShows(Lean::Left);
}

TEST_F(SteeringTest, BodyAndTubeEaseAQuarterOfTheWayPerFrameAt60Fps) {
  Frame({"a"});  // the press sets the targets after this frame's easing
  EXPECT_NEAR(r.BodyRoll(), 0, 1e-4);
  const Quat bodyTarget = EulerToQuat(Vec3(0, 0, -20));
  const Quat tubeTarget = EulerToQuat(Vec3(0, 0, -22));
  for (int i = 0; i < 6; ++i) {
    const float bodyBefore = AngleBetween(r.body->transform().localRotation(), bodyTarget);
    const float tubeBefore = AngleBetween(r.tube->transform().localRotation(), tubeTarget);
    Frame();
    EXPECT_NEAR(AngleBetween(r.body->transform().localRotation(), bodyTarget), 0.75f * bodyBefore, 0.02f);
    EXPECT_NEAR(AngleBetween(r.tube->transform().localRotation(), tubeTarget), 0.75f * tubeBefore, 0.02f);
  }
  Settle();
  EXPECT_NEAR(r.BodyRoll(), 340, 1e-3);
  EXPECT_NEAR(r.TubeRoll(), 338, 1e-3);

  // A long frame does not overshoot: the factor is clamped at 1.
  Frame({"d"});
  Frame({"d"}, 0.5f);  // Straight, then Right with a half-second frame
  Frame({}, 0.5f);
  EXPECT_NEAR(r.BodyRoll(), 20, 1e-3);
  EXPECT_NEAR(r.TubeRoll(), 22, 1e-3);
}

TEST_F(SteeringTest, RollOfTheRiderAndTheCameraHolderIsFlattened) {
  auto expectFlat = [](const Transform& t, float x, float y) {
    const Vec3 e = t.eulerAngles();
    EXPECT_NEAR(e.x, x, 1e-3);
    EXPECT_NEAR(e.y, y, 1e-3);
    EXPECT_NEAR(std::min(e.z, 360 - e.z), 0, 1e-3);
  };
  r.root->transform().SetEulerAngles(Vec3(10, 30, 15));
  Frame();
  expectFlat(r.root->transform(), 10, 30);
  // The holder is under the rider: its own roll goes once the rider's has.
  r.holder->transform().SetEulerAngles(Vec3(5, 200, 40));
  Frame();
  expectFlat(r.holder->transform(), 5, 200);
}

TEST_F(SteeringTest, GateStopsEverything) {
  struct Case {
    const char* name;
    bool started, paused, over, crashed;
  };
  const Case cases[] = {{"not started", false, false, false, false},
                        {"paused", true, true, false, false},
                        {"game over", true, false, true, false},
                        {"crashed", true, false, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    r.input->MoveStraight();
    Settle();
    r.input->MoveRight();  // a target to ease towards
    r.mover->speed = 10;
    r.root->transform().SetEulerAngles(Vec3(0, 0, 15));
    Constansts::isGameStarted = c.started;
    Constansts::isGamePaused = c.paused;
    Constansts::isGameOver = c.over;
    Constansts::isCrashed = c.crashed;
    SwipeControl::swipeDirection = Swipe::Left;
    Frame({"a"});
    Frame({"s"});
    EXPECT_TRUE(r.input->isRight);
    EXPECT_FLOAT_EQ(r.mover->speed, 10);
    EXPECT_NEAR(r.BodyRoll(), 0, 1e-4);
    EXPECT_NEAR(r.root->transform().eulerAngles().z, 15, 1e-3);
    ResetRunState();
    Constansts::isGameStarted = true;
  }
}

TEST_F(SteeringTest, SpeedRampsByAQuarterPerSecondUpToFifteen) {
  r.mover->speed = 14.99f;
  Frame({}, 0.1f);
  EXPECT_NEAR(r.mover->speed, 15.015f, 1e-5);
  for (int i = 0; i < 20; ++i) Frame({}, 0.1f);
  EXPECT_NEAR(r.mover->speed, 15.015f, 1e-5);

  r.mover->speed = 10;
  Frames(60, 1.0f / 60);
  EXPECT_NEAR(r.mover->speed, 10.25f, 1e-4);
  EXPECT_NEAR(r.input->GetSpeed(), r.mover->speed, 0);

  r.mover->speed = 30;  // Flash
  Frames(30);
  EXPECT_FLOAT_EQ(r.mover->speed, 30);
}

TEST_F(SteeringTest, LeanQueries) {
  struct Case {
    Lean lean;
    bool swipingLeft;
  };
  for (const Case c : {Case{Lean::Straight, true}, Case{Lean::Left, false}}) {
    SCOPED_TRACE(Name(c.lean));
    Enter(c.lean);
    Settle();
    EXPECT_EQ(r.input->GetIsSwipingLeft(), c.swipingLeft);
    EXPECT_TRUE(r.input->GetIsSwipingRight());
  }
  Enter(Lean::Right);
  Settle();
  EXPECT_TRUE(r.input->GetIsSwipingRight());
  // A right lean on its way to 20 degrees still reads as "swiping left".
  r.input->MoveStraight();
  Settle();
  r.input->MoveRight();
  Frame();
  ASSERT_GT(r.BodyRoll(), 1);
  EXPECT_TRUE(r.input->GetIsSwipingLeft());
}

TEST_F(SteeringTest, ResetStandsTheBodyUpButKeepsTheLean) {
  Frame({"a"});
  Settle();
  r.animator->SetBool("Death", true);
  r.input->Reset();
  EXPECT_TRUE(r.input->isLeft);
  EXPECT_EQ(r.input->characterBodyRotAngles, Vec3(0, 0, -20));
  EXPECT_NEAR(r.BodyRoll(), 0, 1e-4);
  for (const char* p : {"Left", "Right", "Death"}) EXPECT_FALSE(r.animator->GetBool(p)) << p;
  EXPECT_FALSE(r.cameraAnimator->GetBool("Left"));
  Settle();
  EXPECT_NEAR(r.BodyRoll(), 340, 1e-3);
  EXPECT_FALSE(r.animator->GetBool("Left"));  // no lean shown until the next steering call
}

TEST_F(SteeringTest, ChangeCameraTwiceReturnsToTheMainCamera) {
  Objects::SendMessage(r.root, "ChangeCamera");
  EXPECT_FALSE(r.mainCamera->activeSelf());
  EXPECT_TRUE(r.camera2->activeSelf());
  Objects::SendMessage(r.root, "ChangeCamera");
  EXPECT_TRUE(r.mainCamera->activeSelf());
  EXPECT_FALSE(r.camera2->activeSelf());
  EXPECT_EQ(r.input->camerasHolder.get(), &r.holder->transform());
}

TEST_F(SteeringTest, RunCharacterStartsThePathMoverHalfASecondLater) {
  Objects::SendMessage(r.root, "RunCharacter");
  EXPECT_TRUE(r.animator->GetBool("Start"));
  Frames(29);
  EXPECT_FALSE(r.mover->moving());
  EXPECT_NEAR(r.root->transform().position().z, 0, 1e-4);
  Frame();
  EXPECT_TRUE(r.mover->moving());
  Frames(30);
  EXPECT_GT(r.root->transform().position().z, 1);

  Objects::SendMessage(r.root, "PausePathMove");
  EXPECT_TRUE(r.mover->paused());
  const float z = r.root->transform().position().z;
  Frames(30);
  EXPECT_FLOAT_EQ(r.root->transform().position().z, z);  // held until resumed
  Objects::SendMessage(r.root, "ResumePathMove");
  Frame();
  EXPECT_GT(r.root->transform().position().z, z);
}

}  // namespace
}  // namespace flume::testing::runcore
