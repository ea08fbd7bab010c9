// SDL events to the engine's input: one phase per finger per frame, the
// mouse as the first finger, touches in arrival order, the keys' names.

#include <gtest/gtest.h>

#include "desktop/DesktopInput.h"

namespace {

using flume::DesktopInput;
using flume::InputFrame;
using flume::TouchPhase;

// Builds SDL events by hand and feeds them to a DesktopInput, so no window or event loop is
// needed. Handle only collects what happened; NextFrame then hands it out as one InputFrame, and
// successive calls stand for successive frames. The tests depend on that rhythm: events passed
// between two NextFrame calls belong to the same frame, and a touch or key changes state only when
// the next frame is taken.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
  } else {
    e.button.x = x;
    e.button.y = y;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
  }
  return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, not in window points as for
// the mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event Key(SDL_Keycode k, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = k;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

class Input : public ::testing::Test {
 protected:
  void SetUp() override { in.SetSizes(540, 960, 1080, 1920); }  // a high-density window
  // Each call uses up one frame and keeps it in last, so position checks after it look at the
  // frame whose phase was just returned. A frame without touches gives Canceled.
  TouchPhase Phase() {
    last = in.NextFrame();
    return last.touches.empty() ? TouchPhase::Canceled : last.touches.front().phase;
  }
  DesktopInput in;
  InputFrame last;
};

// Both events arrive before the first frame, so the release has to wait for the second one;
// otherwise a quick click would lose its Began.
TEST_F(Input, AClickWithinOneFrameStillBeginsAndEnds) {
  in.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 200));
  in.Handle(Mouse(SDL_MOUSEBUTTONUP, 100, 200));
  EXPECT_EQ(Phase(), TouchPhase::Began);
  EXPECT_EQ(Phase(), TouchPhase::Ended);
  EXPECT_TRUE(in.NextFrame().touches.empty());
}

TEST_F(Input, ADragMovesThenStandsStillUntilLifted) {
  in.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
  EXPECT_EQ(Phase(), TouchPhase::Began);
  // Window points to drawable pixels, y flipped to grow upwards.
  EXPECT_FLOAT_EQ(last.touches[0].position.x, 21);
  // The pointer counts from the middle of its point: (20 + 0.5) * 2 = 41 pixels from the top, and
  // likewise (10 + 0.5) * 2 = 21 across.
  EXPECT_FLOAT_EQ(last.touches[0].position.y, 1920 - 41);
  EXPECT_EQ(last.screenSize, flume::Vec2(1080, 1920));
  in.Handle(Mouse(SDL_MOUSEMOTION, 60, 20));
  EXPECT_EQ(Phase(), TouchPhase::Moved);
  EXPECT_FLOAT_EQ(last.touches[0].position.x, 121);
  EXPECT_EQ(Phase(), TouchPhase::Stationary);
  in.Handle(Mouse(SDL_MOUSEBUTTONUP, 70, 20));
  EXPECT_EQ(Phase(), TouchPhase::Ended);
  // The release carries its own position, (70 + 0.5) * 2 = 141, though no motion event led there.
  EXPECT_FLOAT_EQ(last.touches[0].position.x, 141);
}

TEST_F(Input, MotionWithoutAButtonIsNoTouch) {
  in.Handle(Mouse(SDL_MOUSEMOTION, 60, 20));
  EXPECT_TRUE(in.NextFrame().touches.empty());
}

TEST_F(Input, TouchesComeInArrivalOrderAndEmulatedMouseIsIgnored) {
  in.Handle(Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f));
  // SDL_TOUCH_MOUSEID marks a mouse event that SDL made from a touch; counting it would give three
  // touches here.
  in.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_TOUCH_MOUSEID));
  in.Handle(Finger(SDL_FINGERDOWN, 78, 0.1f, 0.9f));
  InputFrame f = in.NextFrame();
  ASSERT_EQ(f.touches.size(), 2u);
  EXPECT_FLOAT_EQ(f.touches[0].position.x, 540);
  // A quarter of the way down is 0.75 * 1920 = 1440 from the bottom, with no half point added.
  EXPECT_FLOAT_EQ(f.touches[0].position.y, 1440);
  EXPECT_NE(f.touches[0].fingerId, f.touches[1].fingerId);
  in.Handle(Finger(SDL_FINGERUP, 77, 0.5f, 0.25f));
  f = in.NextFrame();
  // A lifted finger keeps its place for the one frame that reports Ended, and leaves the list
  // after it.
  ASSERT_EQ(f.touches.size(), 2u);
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Ended);
  EXPECT_EQ(f.touches[1].phase, TouchPhase::Stationary);
  f = in.NextFrame();
  ASSERT_EQ(f.touches.size(), 1u);  // the second finger is now the first
}

TEST_F(Input, LosingFocusCancelsAFingerThatIsDown) {
  in.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
  EXPECT_EQ(Phase(), TouchPhase::Began);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  in.Handle(e);
  EXPECT_EQ(Phase(), TouchPhase::Canceled);
  EXPECT_TRUE(in.NextFrame().touches.empty());
}

TEST_F(Input, KeysGoDownOnceByTheirGameNames) {
  for (SDL_Keycode k : {SDLK_a, SDLK_d, SDLK_s, SDLK_p, SDLK_ESCAPE, SDLK_AC_BACK}) in.Handle(Key(k));
  in.Handle(Key(SDLK_a, /*repeat=*/true));
  in.Handle(Key(SDLK_F11));
  const InputFrame f = in.NextFrame();
  // The repeated "a" adds no second entry, F11 is not listed, and Escape and the Back key share
  // one name.
  EXPECT_EQ(f.keysDown, (std::vector<std::string>{"a", "d", "s", "p", "escape", "escape"}));
  EXPECT_TRUE(in.TakeFullscreenToggle());
  // Taking the toggle clears it, so one press switches once.
  EXPECT_FALSE(in.TakeFullscreenToggle());
  EXPECT_TRUE(in.NextFrame().keysDown.empty());
}

}  // namespace
