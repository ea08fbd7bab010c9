// Swipe detection: the direction published for the first finger.

#include <cmath>

#include "Fixtures.h"

namespace flume::testing::runcore {
namespace {

// Drives a SwipeControl with scripted touches and checks the static direction it publishes, plus
// its own press state and log lines. A table test calls Classify directly on vectors, while the
// fixture tests play gestures frame by frame: Began at a fixed point, Moved or Stationary, then a
// lift, a cancel or further moves. SetUp must build the component first, since the gestures reach
// it only through the engine's frames.
class SwipeTest : public CoreTest {
 protected:
  SwipeControl* swipe = nullptr;
  const Vec2 down{500, 900};

  void SetUp() override {
    Build([&] { swipe = Objects::Create("Swipe")->AddComponent<SwipeControl>(); });
  }
  // Offsets count from the touch-down point, not from the previous move: {-100, 0} followed by
  // {-20, 0} puts the finger at x 400, then at 480.
  void Move(Vec2 offset) { TouchFrame(TouchPhase::Moved, down + offset); }
  Swipe Published() const { return SwipeControl::swipeDirection; }
};

struct ClassifyCase {
  Vec2 unit;
  Swipe expected;
};

TEST(SwipeClassify, BoundsAreStrictAndDiagonalsMatchNothing) {
  const float s = std::sqrt(3.0f) / 2;  // the other component of a 30-degree unit vector
  const float d = std::sqrt(0.5f);      // 45 degrees
  // The cross component must lie strictly within 0.5 of zero: 0.4999 still matches, exactly 0.5
  // does not. At 45 degrees both components are about 0.707, so neither axis qualifies.
  const ClassifyCase cases[] = {
      {{0, 1}, Swipe::Up},          {{0, -1}, Swipe::Down},         {{-1, 0}, Swipe::Left},
      {{1, 0}, Swipe::Right},       {{0.5f, s}, Swipe::None},       {{-0.5f, s}, Swipe::None},
      {{0.5f, -s}, Swipe::None},    {{s, 0.5f}, Swipe::None},       {{-s, -0.5f}, Swipe::None},
      {{0.4999f, s}, Swipe::Up},    {{-0.4999f, -s}, Swipe::Down},  {{-s, 0.4999f}, Swipe::Left},
      {{s, -0.4999f}, Swipe::Right}, {{d, d}, Swipe::None},         {{-d, d}, Swipe::None},
      {{0, 0}, Swipe::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SwipeControl::Classify(c.unit), c.expected) << c.unit.x << ", " << c.unit.y;
}

struct MoveCase {
  Vec2 offset;
  Swipe expected;
  const char* log;  // nullptr: no line
};

TEST_F(SwipeTest, FirstMovementIsClassifiedWhateverItsLength) {
  // Only the angle decides here: {3, 1} normalises to about (0.95, 0.32), and 0.32 is under 0.5,
  // so a move of about 3 pixels is a swipe to the right.
  const MoveCase cases[] = {
      {{0, 120}, Swipe::Up, "Swiped UP"},       {{0, -120}, Swipe::Down, "Swiped DOWN"},
      {{-120, 0}, Swipe::Left, "Swiped LEFT"},  {{120, 0}, Swipe::Right, "Swiped RIGHT"},
      {{-10, 0}, Swipe::Left, "Swiped LEFT"},   {{3, 1}, Swipe::Right, "Swiped RIGHT"},
      {{100, 100}, Swipe::None, nullptr},       {{-80, -80}, Swipe::None, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.offset.x << ", " << c.offset.y);
    trace.events.clear();
    TouchFrame(TouchPhase::Began, down);
    EXPECT_EQ(Published(), Swipe::None);
    Move(c.offset);
    EXPECT_EQ(Published(), c.expected);
    // A matched movement leaves the swipe held; an unmatched one leaves it ended, so no length
    // rule carries over.
    EXPECT_EQ(swipe->didSwipeEnd, c.expected == Swipe::None);
    if (c.log)
      EXPECT_EQ(LogLines(), std::vector<std::string>{c.log});
    else
      EXPECT_TRUE(LogLines().empty());
    TouchFrame(TouchPhase::Ended, down + c.offset);
    // The lift frame can still publish the direction, so one more frame is needed before None is
    // seen and the next row starts.
    Frame();
    EXPECT_EQ(Published(), Swipe::None);
  }
}

TEST_F(SwipeTest, HeldSwipeMustKeepItsLengthFromTheTouchDownPoint) {
  TouchFrame(TouchPhase::Began, down);
  Move({-100, 0});
  EXPECT_EQ(Published(), Swipe::Left);
  EXPECT_FLOAT_EQ(swipe->currentSwipe.x, -1);  // normalised
  Move({-20, 0});  // back within 50 pixels while the swipe is held
  EXPECT_EQ(Published(), Swipe::None);
  // None here means too short, not finished: the swipe stays held, so the 50-pixel rule still
  // governs the moves below.
  EXPECT_FALSE(swipe->didSwipeEnd);
  TouchFrame(TouchPhase::Stationary, down + Vec2(-20, 0));
  EXPECT_EQ(Published(), Swipe::None);
  Move({60, 0});  // out again past 50 on the other side
  EXPECT_EQ(Published(), Swipe::Right);
  // About 99 pixels out, so the length passes, but both normalised components are about 0.707 and
  // no new direction replaces Right.
  Move({-70, 70});  // a diagonal keeps what was published
  EXPECT_EQ(Published(), Swipe::Right);
  Move({-49, 0});  // 49 < 50: none again
  EXPECT_EQ(Published(), Swipe::None);
  EXPECT_EQ(swipe->secondPressPos, down + Vec2(-49, 0));
  EXPECT_EQ(swipe->firstPressPos, down);
}

TEST_F(SwipeTest, LiftFramePublishesTheSwipeAndTheFrameAfterPublishesNone) {
  TouchFrame(TouchPhase::Began, down);
  TouchFrame(TouchPhase::Stationary, down);
  EXPECT_EQ(Published(), Swipe::None);  // a finger that never moves publishes nothing
  Move({0, 200});
  TouchFrame(TouchPhase::Stationary, down + Vec2(0, 200));
  EXPECT_EQ(Published(), Swipe::Up);
  TouchFrame(TouchPhase::Ended, down + Vec2(0, 200));
  EXPECT_EQ(Published(), Swipe::Up);
  // The end flag is set on the lift frame itself, one frame before the direction clears.
  EXPECT_TRUE(swipe->didSwipeEnd);
  Frame();
  EXPECT_EQ(Published(), Swipe::None);
  Frame();
  EXPECT_EQ(Published(), Swipe::None);
}

// Unlike a lift, a cancel leaves didSwipeEnd false, though the published direction still clears on
// the next frame.
TEST_F(SwipeTest, CancelledTouchKeepsTheSwipeHeld) {
  TouchFrame(TouchPhase::Began, down);
  Move({-100, 0});
  TouchFrame(TouchPhase::Canceled, down + Vec2(-100, 0));
  EXPECT_EQ(Published(), Swipe::Left);
  EXPECT_FALSE(swipe->didSwipeEnd);
  Frame();
  EXPECT_EQ(Published(), Swipe::None);
  // Because the cancel did not end the swipe, the next touch's short first
  // movement falls under the held-swipe length rule.
  TouchFrame(TouchPhase::Began, down);
  Move({-10, 0});
  EXPECT_EQ(Published(), Swipe::None);
  Move({-60, 0});
  EXPECT_EQ(Published(), Swipe::Left);
}

// The second finger moves 300 pixels right, which would read as Right if it counted; the first
// stays still, so None is expected.
TEST_F(SwipeTest, OnlyTheFirstFingerCounts) {
  engine.SetInput(InputFrame{.touches = {Touch{.fingerId = 0, .position = down, .phase = TouchPhase::Began},
                                         Touch{.fingerId = 1, .position = down, .phase = TouchPhase::Began}}});
  engine.Frame(kDt);
  engine.SetInput(InputFrame{
      .touches = {Touch{.fingerId = 0, .position = down, .phase = TouchPhase::Stationary},
                  Touch{.fingerId = 1, .position = down + Vec2(300, 0), .phase = TouchPhase::Moved}}});
  engine.Frame(kDt);
  EXPECT_EQ(Published(), Swipe::None);
}

}  // namespace
}  // namespace flume::testing::runcore
