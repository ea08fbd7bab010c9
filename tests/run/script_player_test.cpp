// The script player against a live engine: what the game's scripts see of
// the input in each frame, and what button commands do.

#include <gtest/gtest.h>

#include <optional>

#include "run/ScriptPlayer.h"
#include "platform/Engine.h"
#include "platform/EngineFixture.h"

namespace flume {
namespace {

// Records the first touch and the keys of every frame, as a game script reads them.
struct InputProbe : Script {
  // Takes its notes in Update, so they show what a script sees after the player has fed the
  // frame's input.
  struct Seen {
    uint64_t frame;
    std::optional<Touch> touch;
    std::vector<std::string> keys;
  };
  std::vector<Seen> seen;
  void Update() override {
    // The keys are copied, since the engine's input changes from frame to frame.
    Seen s{Time::frameCount(), std::nullopt, Engine::Current().input().keysDown};
    if (Input::touchCount() > 0) s.touch = Input::GetTouch(0);
    seen.push_back(std::move(s));
  }
};

class ScriptPlayerTest : public ::testing::Test {
 protected:
  // With frames of 0.1 s a script time reads directly as a frame number: 0.4 is frame 4.
  static constexpr float kDt = 0.1f;
  // Declared before the engine, which is given a pointer to it. Members are built in order and
  // destroyed in reverse, so the trace outlives the engine.
  testing::RecordingTrace trace;
  Engine engine{Config(&trace)};
  static EngineConfig Config(TraceSink* t) {
    EngineConfig c;
    c.seed = 1;
    c.trace = t;
    return c;
  }
  std::unique_ptr<ScriptPlayer> player;
  InputProbe* probe = nullptr;
  std::vector<std::string> clicks;  // "press", "release", "click" in order

  void SetUp() override {
    probe = Objects::Create("Probe")->AddComponent<InputProbe>();
    GameObject* canvas = Objects::Create("Canvas");
    canvas->AddComponent<Canvas>();
    // The button sits under Canvas, so scripts can name it "Play" or "Canvas/Play".
    GameObject* b = Objects::Create("Play", canvas);
    b->AddComponent<UIRect>();
    auto* button = b->AddComponent<Button>();
    button->AddPressHandler([this] { clicks.push_back("press"); });
    button->AddReleaseHandler([this] { clicks.push_back("release"); });
    button->AddClickHandler([this] { clicks.push_back("click"); });
    InputFrame screen;
    // Puts the centre of the screen at (500, 1000), where the swipes start.
    screen.screenSize = Vec2(1000, 2000);
    engine.SetInput(screen);
  }
  // Parses the script and runs up to the given number of frames. A fatal failure in here returns
  // only from this helper, not from the test that called it.
  void Play(const std::string& script, int frames) {
    ScriptProgram program;
    ScriptError err;
    ASSERT_TRUE(ParseScript(script, "test.txt", program, &err)) << err.message();
    player = std::make_unique<ScriptPlayer>(std::move(program));
    // The player has to add its input at the start of the frame, before the scripts' Update reads
    // it.
    engine.onFrameStart = [this] { player->BeginFrame(engine); };
    // Quit is looked at between frames, so the frame that asks for it is still run to its end,
    // EndFrame included.
    for (int i = 0; i < frames && !player->quitRequested(); ++i) {
      engine.Frame(kDt);
      player->EndFrame(engine);
    }
  }
  const InputProbe::Seen& Frame(uint64_t n) {
    for (auto& s : probe->seen)
      if (s.frame == n) return s;
    // Static because a reference is returned. A missing frame is reported as a failure and then
    // reads as one without touch or keys.
    static InputProbe::Seen none{};
    ADD_FAILURE() << "no frame " << n;
    return none;
  }
};

TEST_F(ScriptPlayerTest, SwipeIsDownMoveAndLiftOnThreeFramesFromTheCentre) {
  // Due at 0.2 s: frame 2 (t = 0.2) with 0.1-s frames.
  Play("at 0.2 swipe left\nat 1 swipe up\n", 15);
  const Vec2 centre(500, 1000);
  EXPECT_FALSE(Frame(1).touch);
  ASSERT_TRUE(Frame(2).touch);
  EXPECT_EQ(Frame(2).touch->phase, TouchPhase::Began);
  EXPECT_EQ(Frame(2).touch->position, centre);
  ASSERT_TRUE(Frame(3).touch);
  EXPECT_EQ(Frame(3).touch->phase, TouchPhase::Moved);
  EXPECT_EQ(Frame(3).touch->position, centre + Vec2(-120, 0));
  ASSERT_TRUE(Frame(4).touch);
  EXPECT_EQ(Frame(4).touch->phase, TouchPhase::Ended);
  EXPECT_EQ(Frame(4).touch->position, centre + Vec2(-120, 0));
  EXPECT_FALSE(Frame(5).touch);
  // Up is towards larger y: screen pixels grow upwards.
  ASSERT_TRUE(Frame(11).touch);
  // The second swipe is due at 1 s, so it begins on frame 10 and frame 11 is its move.
  EXPECT_EQ(Frame(11).touch->position, centre + Vec2(0, 120));
}

TEST_F(ScriptPlayerTest, FingerStaysDownBetweenBeganAndEndedAndEventsQueueOnePerFrame) {
  // At 0.4 s two touch events and two keys fall due together. The touch events take one frame
  // each, 4 and 5, while both keys go down in frame 4.
  Play("at 0.1 touch began 10 20\n"
       "at 0.4 touch moved 30 40\n"
       "at 0.4 touch ended 30 45\n"  // same frame: played in the next one
       "at 0.4 key a\nat 0.4 key d\n",
       8);
  ASSERT_TRUE(Frame(1).touch);
  EXPECT_EQ(Frame(1).touch->phase, TouchPhase::Began);
  // With no event due, the finger is still reported, resting where it last was.
  for (uint64_t f : {2, 3}) {
    ASSERT_TRUE(Frame(f).touch) << f;
    EXPECT_EQ(Frame(f).touch->phase, TouchPhase::Stationary) << f;
    EXPECT_EQ(Frame(f).touch->position, Vec2(10, 20)) << f;
  }
  EXPECT_EQ(Frame(4).touch->phase, TouchPhase::Moved);
  EXPECT_EQ(Frame(4).keys, (std::vector<std::string>{"a", "d"}));
  EXPECT_EQ(Frame(5).touch->phase, TouchPhase::Ended);
  EXPECT_EQ(Frame(5).touch->position, Vec2(30, 45));
  // A key command holds its key for a single frame.
  EXPECT_TRUE(Frame(5).keys.empty());
  EXPECT_FALSE(Frame(6).touch);
}

TEST_F(ScriptPlayerTest, ClickPressAndRelease) {
  Play("at 0.1 click Play\n"
       "at 0.2 press Canvas/Play\n"
       "at 0.3 release Play\n"   // pressed by `press`: release and click
       "at 0.4 release Play\n",  // not pressed: release only
       6);
  // The click gives the first three entries, the press and its release the next three, and the
  // unmatched release the last one.
  EXPECT_EQ(clicks, (std::vector<std::string>{"press", "release", "click", "press", "release", "click",
                                              "release"}));
  EXPECT_TRUE(trace.Of("error").empty());
}

TEST_F(ScriptPlayerTest, UnusableTargetsAreRunTimeErrorsAndTheRunGoesOn) {
  GameObject* other = Objects::Create("Other");
  // The bare name "Play" now fits two objects, and "Other/Play" names one that has no Button.
  Objects::Create("Play", other)->AddComponent<UIRect>();  // a second "Play", not a button
  Objects::Find("Canvas")->SetActive(false);
  Play("at 0.1 click Nothing\n"
       "at 0.1 click Play\n"
       "at 0.1 click Other/Play\n"
       "at 0.1 click Canvas/Play\n"
       "at 0.1 android ChangePlatform 1\n"
       "at 0.2 key s\n",
       3);
  auto errors = trace.Of("error");
  ASSERT_EQ(errors.size(), 5u);
  const char* want[] = {"test.txt:1: click: no object matches \"Nothing\"",
                        "test.txt:2: click: \"Play\" matches 2 objects",
                        "test.txt:3: click: \"Other/Play\" is not a button",
                        "test.txt:4: click: button \"Canvas/Play\" is not active",
                        "test.txt:5: android: no active object named \"AdEmpty\""};
  // Prefix comparison; what follows the expected text is left open.
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(errors[i]["text"].get<std::string>().rfind(want[i], 0), 0u) << errors[i];
  EXPECT_TRUE(clicks.empty());
  // The key on frame 2 arrives although five commands failed on the frame before.
  EXPECT_EQ(Frame(2).keys, std::vector<std::string>{"s"});
}

struct AndroidReceiver : Script {
  std::vector<std::string> got;
  void ChangePlatform(const std::string& text) { got.push_back(text); }
  const MessageTable& Messages() const override {
    // Built once and shared by the instances; it ties the message name to the method that takes
    // its text.
    static const MessageTable t{On("ChangePlatform", &AndroidReceiver::ChangePlatform)};
    return t;
  }
};

TEST_F(ScriptPlayerTest, AndroidMessagesReachTheActiveReceiverWithTheirText) {
  // The inactive namesake is created first, so a lookup that took the first object by name would
  // deliver to the wrong one.
  GameObject* inactive = Objects::Create(kAndroidReceiverName);
  auto* wrong = inactive->AddComponent<AndroidReceiver>();
  inactive->SetActive(false);
  auto* right = Objects::Create(kAndroidReceiverName)->AddComponent<AndroidReceiver>();
  // Commands due at 0 play within these two frames. The second message has no text and must arrive
  // as an empty string.
  Play("at 0 android ChangePlatform 2\nat 0 android ChangePlatform\nat 0 android Unknown x\n", 2);
  EXPECT_TRUE(wrong->got.empty());
  EXPECT_EQ(right->got, (std::vector<std::string>{"2", ""}));
  // Just the two delivered messages are traced as such; the unknown one shows up as an error
  // instead.
  EXPECT_EQ(trace.Of("message").size(), 2u);
  auto errors = trace.Of("error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0]["text"].get<std::string>().find("has no handler for Unknown"), std::string::npos);
}

TEST_F(ScriptPlayerTest, QuitEndsAfterItsFrame) {
  Play("at 0.3 quit\nat 0.3 key a\n", 20);
  EXPECT_TRUE(player->quitRequested());
  // Twenty frames were allowed, but the run stops after frame 3, where 0.3 s falls.
  EXPECT_EQ(engine.frame(), 3u);
  EXPECT_EQ(Frame(3).keys, std::vector<std::string>{"a"});  // the quit frame still runs
}

}  // namespace
}  // namespace flume
