// The frame-capture developer script: numbered screenshots on "p" through the
// stored "SSNUM", continuous "Video<n>.png" frames, and the flip-book playback.

#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "tools/MovieCaptureScript.h"

namespace {

using namespace flume;

// Keeps the file names in call order instead of writing images, so a test can compare number,
// names and order in one check.
struct RecordingCapture : CaptureBackend {
  std::vector<std::string> files;
  void Capture(const std::string& file) override { files.push_back(file); }
};

class MovieCapture : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  // Tests use `script` straight away, so Build() applies the load of scene A before this returns.
  void Start() {
    EngineConfig c;
    c.capture = &capture;
    engine = std::make_unique<Engine>(c);
    Build();
  }
  void Build() {
    // Both scenes build the same recorder and overwrite `script`. After a load it points at the
    // new scene's component, and a pointer saved from the previous scene must not be used.
    engine->RegisterScene("A", 0, [this] { script = Objects::Create("Recorder")->AddComponent<MovieCaptureScript>(); });
    engine->RegisterScene("B", 1, [this] { script = Objects::Create("Recorder")->AddComponent<MovieCaptureScript>(); });
    engine->RequestSceneLoad("A");
    engine->ApplySceneLoad();
  }
  // The input is built afresh on each call, so a key counts for the one frame it is passed to, and
  // a call without keys releases it.
  void Frame(float dt = 1.0f / 60, std::vector<std::string> keys = {}) {
    InputFrame in;
    in.keysDown = std::move(keys);
    engine->SetInput(in);
    engine->Frame(dt);
  }
  // Declared before the engine, which holds its address: members are destroyed in reverse order,
  // so the engine goes first.
  RecordingCapture capture;
  std::unique_ptr<Engine> engine;
  MovieCaptureScript* script = nullptr;
};

TEST_F(MovieCapture, FirstScreenshotIsNumberOneAndStoresTwo) {
  script->levelNum = 3;
  Frame();
  Frame(1.0f / 60, {"p"});
  EXPECT_EQ(capture.files, (std::vector<std::string>{"Level3-1.png"}));
  // The setting holds the next number to use, not the last one used: shot 1 leaves 2.
  EXPECT_EQ(engine->settings().GetInt("SSNUM"), 2);
  EXPECT_EQ(script->count, 2);
  Frame();  // no key, no shot
  EXPECT_EQ(capture.files.size(), 1u);
}

TEST_F(MovieCapture, NumberingContinuesAcrossScenesThroughTheStoredCounter) {
  script->levelNum = 1;
  Frame(1.0f / 60, {"p"});
  Frame(1.0f / 60, {"p"});
  engine->RequestSceneLoad("B");
  engine->ApplySceneLoad();
  script->levelNum = 2;
  Frame(1.0f / 60, {"p"});
  EXPECT_EQ(capture.files, (std::vector<std::string>{"Level1-1.png", "Level1-2.png", "Level2-3.png"}));
  EXPECT_EQ(engine->settings().GetInt("SSNUM"), 4);
}

// The recorder of scene A is already running when 41 is stored, so scene B is loaded to get one
// that starts with it. Its very first frame has the key down, so a counter read any later would
// give a wrong name.
TEST_F(MovieCapture, StoredCounterIsReadBeforeTheFirstFrame) {
  engine->settings().SetInt("SSNUM", 41);
  engine->RequestSceneLoad("B");
  engine->ApplySceneLoad();
  Frame(1.0f / 60, {"p"});
  EXPECT_EQ(capture.files, (std::vector<std::string>{"Level0-41.png"}));
}

TEST_F(MovieCapture, FramesComeAbout24ASecondAndDoNotStopWhenSwitchedOff) {
  script->takeShots = true;
  const float dt = 1.0f / 240;  // fine frames, so the waits end close to their time
  for (int i = 0; i < 240; ++i) {
    Frame(dt);
    // By now about 0.13 s have passed, enough for some three shots. The 22 demanded below can only
    // be reached if the capture runs on.
    if (i == 30) script->takeShots = false;  // turning it off does not stop it
  }
  // At 24 a second a shot takes ten steps of 1/240 s. A wait that overruns by one step takes
  // eleven, and 240 / 11 is about 22.
  ASSERT_GE(capture.files.size(), 22u);
  EXPECT_LE(capture.files.size(), 24u);
  for (size_t i = 0; i < capture.files.size(); ++i) EXPECT_EQ(capture.files[i], "Video" + std::to_string(i) + ".png");
  EXPECT_TRUE(script->takingShots);
  EXPECT_EQ(script->num, static_cast<int>(capture.files.size()));
}

TEST_F(MovieCapture, FramesStopWithTheObject) {
  script->takeShots = true;
  for (int i = 0; i < 30; ++i) Frame();
  const size_t shots = capture.files.size();
  EXPECT_GT(shots, 0u);
  // Unlike clearing takeShots, deactivating the object does end the running sequence.
  script->gameObject().SetActive(false);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(capture.files.size(), shots);
}

TEST_F(MovieCapture, PlaybackShowsFrames0To226ThenStartsOver) {
  GameObject* o = Objects::Create("Image");
  Image* image = o->AddComponent<Image>();
  script->spr = image;
  for (int i = 0; i < 227; ++i) script->sprites.push_back("frame" + std::to_string(i));
  // Starting two pictures before the end reaches the wrap from 226 to 0 without playing the whole
  // book.
  script->num = 225;
  script->StartSequence(script->Play(0));
  std::vector<std::string> shown;
  // A picture may stay for several frames, so only changes are noted. The limit of 40 frames makes
  // a stalled playback fail instead of looping for good.
  for (int i = 0; i < 40 && shown.size() < 4; ++i) {
    const std::string before = image->sprite;
    Frame(1.0f / 60);
    if (image->sprite != before) shown.push_back(image->sprite);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"frame225", "frame226", "frame0", "frame1"}));
  EXPECT_TRUE(capture.files.empty());  // playback captures nothing
}

TEST(MovieCaptureNames, PlainDecimalWithoutLeadingZeros) {
  EXPECT_EQ(MovieCaptureScript::ScreenshotName(2, 7), "Level2-7.png");
  EXPECT_EQ(MovieCaptureScript::ScreenshotName(0, 120), "Level0-120.png");
  EXPECT_EQ(MovieCaptureScript::FrameName(0), "Video0.png");
  EXPECT_EQ(MovieCaptureScript::FrameName(1234), "Video1234.png");
}

}  // namespace
