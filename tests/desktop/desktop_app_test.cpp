// The desktop front end as a player uses it: SDL events pushed into the real
// loop (window, gamepads, session) under SDL's offscreen driver, one frame at
// a time. Focus loss and minimising pause a run; keys, a mouse drag and a
// virtual gamepad walk the menus and lean the rider.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/CharacterInputScript.h"
#include "core/Constansts.h"
#include "desktop/RenderBench.h"
#include "offscreen_app_fixture.h"

namespace {

using namespace flume;
using namespace flume::testing;
namespace fs = std::filesystem;

class DesktopAppTest : public OffscreenAppTest {
 protected:
  DesktopAppTest() : OffscreenAppTest("app") {}
  // Opens the game offscreen in `scene`; `settings` is the settings file's JSON.
  void Open(const std::string& scene, const std::string& settings = R"({"Help": 1})") {
    AppOptions o = Offscreen(scene, settings);
    o.seed = 7;
    Start(o);
  }
  void Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.windowID = SDL_GetWindowID(app_->window().window());
    Push(e);
  }
  void Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    Push(e);
    Run(kDt);
  }
  std::string Scene() { return app_->engine().activeSceneName(); }
  CharacterInputScript* Rider() {
    GameObject* p = Objects::FindWithTag("Player");
    return p ? p->GetComponent<CharacterInputScript>() : nullptr;
  }
  // The start-up (4-s countdown, 1-s camera swing, 0.5 s to move) and a little riding.
  void RideOff() {
    Run(6.5);
    ASSERT_TRUE(Constansts::isGameStarted);
    ASSERT_FALSE(Constansts::isGamePaused);
  }
  std::string Focused() {
    Button* b = app_->engine().focus().focused();
    return b ? b->gameObject().name() : "none";
  }
};

struct AwayCase {
  const char* name;
  Uint8 leave, back;
  bool duringCountdown;
};

void PrintTo(const AwayCase& c, std::ostream* os) { *os << c.name; }

class LeavingTheWindow : public DesktopAppTest, public ::testing::WithParamInterface<AwayCase> {};

TEST_P(LeavingTheWindow, PausesTheRunAndNothingResumesByItself) {
  const AwayCase c = GetParam();
  Open("Level");
  if (c.duringCountdown) {
    Run(1);
    Window(c.leave);
    Run(6);  // the run starts meanwhile and is paused as soon as it can be
  } else {
    RideOff();
    Window(c.leave);
    Run(kDt);
  }
  EXPECT_TRUE(Constansts::isGamePaused);
  EXPECT_TRUE(Active("PauseDialog"));
  Run(2);
  Window(c.back);
  Run(3);
  EXPECT_TRUE(Constansts::isGamePaused) << "resumed by itself";
  EXPECT_EQ(app_->engine().time().timeScale, 0);

  // The back key resumes, through the dialog's own Resume.
  Key(SDLK_ESCAPE);
  Run(0.6);
  EXPECT_FALSE(Constansts::isGamePaused);
  EXPECT_FALSE(Active("PauseDialog"));
  EXPECT_EQ(app_->engine().time().timeScale, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeavingTheWindow,
    ::testing::Values(AwayCase{"FocusLost", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, false},
                      AwayCase{"Minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, false},
                      AwayCase{"FocusLostInTheCountdown", SDL_WINDOWEVENT_FOCUS_LOST,
                               SDL_WINDOWEVENT_FOCUS_GAINED, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopAppTest, ArrowsAndAMouseDragLeanTheRider) {
  Open("Level");
  RideOff();
  CharacterInputScript* rider = Rider();
  ASSERT_NE(rider, nullptr);
  Key(SDLK_LEFT);
  EXPECT_TRUE(rider->isLeft);
  Key(SDLK_RIGHT);  // from a lean to the left, right is straight on
  EXPECT_FALSE(rider->isLeft || rider->isRight);
  Key(SDLK_RIGHT);
  EXPECT_TRUE(rider->isRight);
  Key(SDLK_DOWN);
  EXPECT_FALSE(rider->isLeft || rider->isRight);
  EXPECT_EQ(Focused(), "none");  // no focus ring over a run
  // A drag of the mouse is a swipe (window 540 x 960).
  Mouse(SDL_MOUSEBUTTONDOWN, 300, 500);
  Mouse(SDL_MOUSEMOTION, 180, 500);
  Mouse(SDL_MOUSEBUTTONUP, 180, 500);
  EXPECT_TRUE(rider->isLeft);
  // Pause (the keyboard's pause key) opens the pause dialog with the focus on Resume.
  Key(SDLK_PAUSE);
  Run(0.6);
  EXPECT_TRUE(Constansts::isGamePaused);
  Key(SDLK_DOWN);
  EXPECT_EQ(Focused(), "Resume");
  Key(SDLK_DOWN);
  EXPECT_EQ(Focused(), "MainMenu");  // the row below, the button nearest across
  Key(SDLK_UP);
  EXPECT_EQ(Focused(), "Resume");
}

TEST_F(DesktopAppTest, KeysWalkTheMenusAndEscapeGoesBack) {
  Open("MainMenu");
  Run(3.6);  // the menu takes the back key after 3.5 s
  Key(SDLK_ESCAPE);
  EXPECT_TRUE(Active("ExitDialog"));
  Run(0.6);
  Key(SDLK_DOWN);
  EXPECT_EQ(Focused(), "Stay");  // the safe choice first
  Key(SDLK_ESCAPE);
  Run(1);
  EXPECT_FALSE(Active("ExitDialog"));
  EXPECT_EQ(Focused(), "Play");
  Key(SDLK_RIGHT);
  EXPECT_EQ(Focused(), "Garage");
  Key(SDLK_RETURN);
  Run(0.2);
  EXPECT_EQ(Scene(), "Garage");
  Key(SDLK_ESCAPE);
  Run(0.2);
  EXPECT_EQ(Scene(), "MainMenu");
  // The menu's own Quit, in the top row beside Options, asks through the exit dialog.
  Run(0.5);
  EXPECT_EQ(Focused(), "Play");  // the focus stays on through a change of screen
  Key(SDLK_UP);
  EXPECT_EQ(Focused(), "Options");
  Key(SDLK_RIGHT);
  EXPECT_EQ(Focused(), "Quit");
  Key(SDLK_SPACE);
  EXPECT_TRUE(Active("ExitDialog"));
}

TEST_F(DesktopAppTest, TheRiderSelectionGoesBackOnEscape) {
  Open("SelectionScene");
  Run(0.5);
  Key(SDLK_RIGHT);
  EXPECT_EQ(Focused(), "Rider1");
  Key(SDLK_ESCAPE);
  Run(0.2);
  EXPECT_EQ(Scene(), "MainMenu");
}

// A gamepad made by SDL itself, plugged in while the game runs.
class VirtualPad {
 public:
  VirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.name = "Flume test pad";
    index_ = SDL_JoystickAttachVirtualEx(&desc);
    if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
  }
  ~VirtualPad() { Unplug(); }
  bool ok() const { return joystick_ != nullptr; }
  void Button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
  void Axis(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(joystick_, a, v); }
  void Unplug() {
    if (!joystick_) return;
    SDL_JoystickClose(joystick_);
    SDL_JoystickDetachVirtual(index_);
    joystick_ = nullptr;
  }

 private:
  int index_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

TEST_F(DesktopAppTest, AGamepadPluggedInWalksTheMenusAndRides) {
  Open("MainMenu");
  Run(0.2);
  auto pad = std::make_unique<VirtualPad>();
  ASSERT_TRUE(pad->ok()) << SDL_GetError();
  Run(0.1);
  EXPECT_EQ(app_->gamepads().connected(), 1u);
  auto press = [&](SDL_GameControllerButton b) {
    pad->Button(b, true);
    Run(kDt);
    pad->Button(b, false);
    Run(kDt);
  };
  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(Focused(), "Play");
  // The stick: one push is one step, however long it is held, until it comes back.
  pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
  Run(0.3);
  EXPECT_EQ(Focused(), "Garage");
  pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, 12000);  // eased off, not yet back near the centre
  Run(0.1);
  pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
  Run(0.1);
  EXPECT_EQ(Focused(), "Garage");
  pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  Run(0.1);
  pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
  Run(0.1);
  // Like and Rate Us lead nowhere without a phone side: skipped, on to the next row's Scores.
  EXPECT_EQ(Focused(), "Leaderboard");
  pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  Run(0.1);
  press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  press(SDL_CONTROLLER_BUTTON_A);
  Run(0.2);
  EXPECT_EQ(Scene(), "Garage");
  press(SDL_CONTROLLER_BUTTON_B);
  Run(0.2);
  EXPECT_EQ(Scene(), "MainMenu");

  pad->Unplug();
  Run(0.1);
  EXPECT_EQ(app_->gamepads().connected(), 0u);
}

TEST_F(DesktopAppTest, AGamepadLeansWithTheStickAndPausesWithStart) {
  Open("Level");
  VirtualPad pad;
  ASSERT_TRUE(pad.ok()) << SDL_GetError();
  RideOff();
  CharacterInputScript* rider = Rider();
  ASSERT_NE(rider, nullptr);
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);
  Run(0.1);
  EXPECT_TRUE(rider->isLeft);
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  Run(0.1);
  for (bool straightOn : {true, false}) {
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    Run(0.1);
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    Run(0.1);
    EXPECT_EQ(rider->isRight, !straightOn);
    EXPECT_FALSE(rider->isLeft);
  }
  pad.Button(SDL_CONTROLLER_BUTTON_START, true);
  Run(0.1);
  pad.Button(SDL_CONTROLLER_BUTTON_START, false);
  Run(0.6);
  EXPECT_TRUE(Constansts::isGamePaused);
  EXPECT_TRUE(Active("PauseDialog"));
}

// Ctrl-C and SIGTERM reach the render benchmark as SDL's quit event: it stops
// at the next frame and says so, with no figures that could pass for a run.
TEST(RenderBenchTest, AQuitEventStopsItWithoutFigures) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ResetRunState();
  AppOptions o;
  o.mode = RunMode::Offscreen;
  o.benchRender = true;
  o.frames = 3000;
  DesktopWindow window;
  int code = 0;
  std::string message;
  ASSERT_TRUE(window.Open(o, &code, &message)) << message;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1) << SDL_GetError();
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int rc = RunRenderBench(o, window);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(rc, 1);
  EXPECT_NE(err.find("the render benchmark was interrupted after 0 frames"), std::string::npos) << err;
  EXPECT_EQ(out.find("frame time"), std::string::npos) << out;
}

}  // namespace
