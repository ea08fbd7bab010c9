// The game rendered offscreen, as a player would see it: the Level scene
// after the countdown must show the slide, the rider and the HUD's score.

#include <gtest/gtest.h>

#include <filesystem>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include "desktop_support.h"

namespace {

using namespace flume::testing;
namespace fs = std::filesystem;

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  bool Load(const fs::path& p) {
    int n = 0;
    unsigned char* data = stbi_load(p.string().c_str(), &w, &h, &n, 3);
    if (!data) return false;
    rgb.assign(data, data + static_cast<size_t>(w) * h * 3);
    stbi_image_free(data);
    return true;
  }
  // Fraction of the pixels in [x0, x1) x [y0, y1) (y from the top) that pass.
  template <class F>
  double Share(int x0, int y0, int x1, int y1, F&& pass) const {
    int hits = 0, all = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        hits += pass(p[0], p[1], p[2]) ? 1 : 0;
        ++all;
      }
    return all ? static_cast<double>(hits) / all : 0;
  }
};

bool Water(int r, int g, int b) { return b > r + 40 && g > r + 20; }
bool Warm(int r, int, int b) { return r > 150 && r > b + 70; }  // tube, shirt, skin
bool WhiteText(int r, int g, int b) { return r > 215 && g > 215 && b > 215; }
bool DarkPanel(int r, int g, int b) { return b < 200 && r + g + b < 430; }  // darker than the sky
bool SkyBlue(int r, int, int b) { return b > 180 && b > r; }

class OffscreenLevel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(TempDir("level"));
    // Help already seen: the run starts with the 4-s countdown, then the
    // camera swings in for 1 s; at 7.5 s the rider is on its way.
    WriteFile(*dir_ / "settings.json", R"({"Help": 1})");
    WriteFile(*dir_ / "half.json", R"({"Help": 1})");
    WriteFile(*dir_ / "shots.txt",
              "at 2 capture countdown.png\n"
              "at 3 key p\n"
              "at 3.5 key p\n"
              "at 7.5 capture riding.png\n"
              "at 7.6 quit\n");
    result_ = new RunResult(RunFlume(*dir_,
                                     "--offscreen --scene Level --seed 11 --settings settings.json "
                                     "--script shots.txt --capture-dir caps"));
    // The same ride with the 3D view drawn at half the resolution and stretched.
    halfScale_ = new RunResult(RunFlume(*dir_,
                                        "--offscreen --scene Level --seed 11 --settings half.json "
                                        "--script shots.txt --capture-dir half --render-scale 0.5"));
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
    delete result_;
    delete halfScale_;
  }
  static fs::path* dir_;
  static RunResult* result_;
  static RunResult* halfScale_;
};
fs::path* OffscreenLevel::dir_ = nullptr;
RunResult* OffscreenLevel::result_ = nullptr;
RunResult* OffscreenLevel::halfScale_ = nullptr;

TEST_F(OffscreenLevel, RunEndsCleanlyWithTheCapturesAtTheWindowSize) {
  ASSERT_EQ(result_->exitCode, 0) << result_->err;
  Picture p;
  ASSERT_TRUE(p.Load(*dir_ / "caps" / "riding.png"));
  EXPECT_EQ(p.w, 540);
  EXPECT_EQ(p.h, 960);
  EXPECT_TRUE(fs::exists(*dir_ / "caps" / "countdown.png"));
}

TEST_F(OffscreenLevel, RidingShowsSlideRiderAndScoreAtFullAndHalfScale) {
  ASSERT_EQ(halfScale_->exitCode, 0) << halfScale_->err;
  for (const char* folder : {"caps", "half"}) {
    SCOPED_TRACE(folder);
    Picture p;
    ASSERT_TRUE(p.Load(*dir_ / folder / "riding.png"));
    ASSERT_EQ(p.w, 540);
    // The slide's water runs down the middle of the view ahead of the rider.
    EXPECT_GT(p.Share(100, 350, 440, 600, Water), 0.5) << "no water of the slide ahead of the rider";
    // The rider (tube, body) sits low in the middle, warm against the blue.
    EXPECT_GT(p.Share(100, 620, 440, 950, Warm), 0.2) << "no rider at the bottom of the view";
    EXPECT_LT(p.Share(100, 350, 440, 600, Warm), 0.1);
    // The score label: white glyphs on the dark HUD panel at the top centre.
    const double text = p.Share(170, 25, 370, 80, WhiteText);
    EXPECT_GT(text, 0.02) << "no score text in the HUD";
    EXPECT_LT(text, 0.6) << "the score area is a white block, not text";
    EXPECT_GT(p.Share(170, 25, 370, 80, DarkPanel), 0.3) << "no HUD panel behind the score";
    // The sky at the top corners is the scene's bright blue, on both sides:
    // the smaller view is stretched over the whole window.
    EXPECT_GT(p.Share(0, 100, 100, 200, SkyBlue), 0.5);
    EXPECT_GT(p.Share(440, 100, 540, 200, SkyBlue), 0.5);
  }
}

TEST_F(OffscreenLevel, CountdownHidesTheHud) {
  Picture p;
  ASSERT_TRUE(p.Load(*dir_ / "caps" / "countdown.png"));
  // No HUD yet: the score area shows the scene, not white text on a dark panel.
  EXPECT_LT(p.Share(170, 25, 370, 80, DarkPanel), 0.3);
}

TEST_F(OffscreenLevel, KeyPSavesNumberedScreenshotsThroughTheStoredCounter) {
  // The level's frame capture: Level<levelNum>-<count>.png, the next number stored.
  Picture p;
  EXPECT_TRUE(p.Load(*dir_ / "caps" / "Level1-1.png"));
  EXPECT_TRUE(p.Load(*dir_ / "caps" / "Level1-2.png"));
  EXPECT_FALSE(fs::exists(*dir_ / "caps" / "Level1-3.png"));
  EXPECT_NE(Slurp(*dir_ / "settings.json").find("\"SSNUM\": 3"), std::string::npos) << Slurp(*dir_ / "settings.json");
}

TEST(OffscreenCapture, NamesThatLeaveTheCaptureFolderAreRefused) {
  const fs::path dir = TempDir("escape");
  const fs::path outside = dir / "outside.png";
  WriteFile(dir / "shots.txt", "at 0.1 capture ../escaped.png\n"
                               "at 0.1 capture " + outside.string() + "\n"
                               "at 0.2 capture sub/kept.png\n"
                               "at 0.3 quit\n");
  const RunResult r = RunFlume(dir, "--offscreen --scene Demo --settings s.json --script shots.txt "
                                    "--capture-dir caps --width 64 --height 96");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(fs::exists(dir / "escaped.png"));
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_NE(r.err.find("\"../escaped.png\" refused"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("outside the capture folder"), std::string::npos) << r.err;
  Picture p;
  ASSERT_TRUE(p.Load(dir / "caps" / "sub" / "kept.png"));
  EXPECT_EQ(p.w, 64);
  EXPECT_EQ(p.h, 96);
  fs::remove_all(dir);
}

TEST(Windowed, WithoutADisplayPointsToHeadlessAndOffscreen) {
  const fs::path dir = TempDir("nodisplay");
  const RunResult r = RunFlume(dir, "--windowed --settings s.json",
                               "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--offscreen"), std::string::npos) << r.err;
  fs::remove_all(dir);
}

}  // namespace
