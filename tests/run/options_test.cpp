#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "run/Autopilot.h"
#include "run/Options.h"
#include "platform/Settings.h"

namespace flume {
namespace {

struct Parsed {
  ParseOutcome outcome;
  AppOptions options;
  std::string out, err;
};

Parsed Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "flume");
  Parsed p;
  std::ostringstream out, err;
  p.outcome = ParseOptions(static_cast<int>(args.size()), args.data(), p.options, out, err);
  p.out = out.str();
  p.err = err.str();
  return p;
}

TEST(Options, Defaults) {
  Parsed p = Parse({});
  ASSERT_TRUE(p.outcome.run) << p.err;
  const AppOptions& o = p.options;
  EXPECT_EQ(o.mode, RunMode::Windowed);
  EXPECT_FALSE(o.seedGiven);
  EXPECT_DOUBLE_EQ(o.dt, 1.0 / 60);
  EXPECT_EQ(o.seconds, 0);
  EXPECT_EQ(o.frames, 0u);
  EXPECT_EQ(o.scene, "");
  EXPECT_EQ(o.settingsPath, DefaultSettingsPath());
  EXPECT_EQ(o.scriptPath, "");
  EXPECT_EQ(o.tracePath, "");
  EXPECT_EQ(o.android, "simulated");
  EXPECT_EQ(o.storePlatform, "");
  EXPECT_EQ(o.adNetwork, "ok");
  EXPECT_FALSE(o.benchRender);
  EXPECT_EQ(o.width, 0);
  EXPECT_EQ(o.height, 0);
}

TEST(Options, EveryOptionReachesTheStruct) {
  Parsed p = Parse({"--offscreen", "--seed", "18446744073709551615", "--dt", "0.02", "--frames", "9",
                    "--scene", "Level", "--settings", "s.json", "--script", "r.txt", "--trace", "-",
                    "--bench-render", "--capture-dir", "shots", "--android", "none",
                    "--store-platform", "OPPO", "--ad-network", "fail", "--width", "540", "--height", "960"});
  ASSERT_TRUE(p.outcome.run) << p.err;
  const AppOptions& o = p.options;
  EXPECT_EQ(o.mode, RunMode::Offscreen);
  EXPECT_TRUE(o.seedGiven);
  EXPECT_EQ(o.seed, 18446744073709551615ull);
  EXPECT_DOUBLE_EQ(o.dt, 0.02);
  EXPECT_EQ(o.frames, 9u);
  EXPECT_EQ(o.scene, "Level");
  EXPECT_EQ(o.settingsPath, "s.json");
  EXPECT_EQ(o.scriptPath, "r.txt");
  EXPECT_EQ(o.tracePath, "-");
  EXPECT_TRUE(o.benchRender);
  EXPECT_EQ(o.captureDir, "shots");
  EXPECT_EQ(o.android, "none");
  EXPECT_EQ(o.storePlatform, "OPPO");
  EXPECT_EQ(o.adNetwork, "fail");
  EXPECT_EQ(o.width, 540);
  EXPECT_EQ(o.height, 960);

  EXPECT_EQ(Parse({"--headless", "--seed", "0"}).options.mode, RunMode::Headless);
  EXPECT_TRUE(Parse({"--headless", "--seed", "0"}).options.seedGiven);
  EXPECT_DOUBLE_EQ(Parse({"--seconds", "2.5"}).options.seconds, 2.5);
}

TEST(Options, AutopilotWithAndWithoutWords) {
  EXPECT_FALSE(Parse({}).options.autopilot);
  Parsed bare = Parse({"--autopilot", "--headless"});
  ASSERT_TRUE(bare.outcome.run) << bare.err;
  EXPECT_TRUE(bare.options.autopilot);
  EXPECT_EQ(bare.options.autopilotWords, "");
  EXPECT_EQ(bare.options.mode, RunMode::Headless);
  Parsed words = Parse({"--autopilot", "swipes,avoid,ride"});
  ASSERT_TRUE(words.outcome.run) << words.err;
  AutopilotSettings s;
  ASSERT_TRUE(ParseAutopilotSettings(words.options.autopilotWords, &s, nullptr));
  EXPECT_EQ(s.steer, SteerBy::Swipes);
  EXPECT_EQ(s.powerups, PowerupChoice::Avoid);
  EXPECT_FALSE(s.carryOn);
  Parsed bad = Parse({"--autopilot", "swipes,fly"});
  EXPECT_FALSE(bad.outcome.run);
  EXPECT_EQ(bad.outcome.exitCode, 2);
  EXPECT_NE(bad.err.find("unknown autopilot word 'fly'"), std::string::npos) << bad.err;
}

TEST(Options, HelpAndErrors) {
  Parsed help = Parse({"--help"});
  EXPECT_FALSE(help.outcome.run);
  EXPECT_EQ(help.outcome.exitCode, 0);
  EXPECT_NE(help.out.find("--trace"), std::string::npos);

  for (std::vector<const char*> bad : std::vector<std::vector<const char*>>{
           {"--nope"}, {"extra"}, {"--dt", "-1"}, {"--frames", "0"}, {"--seconds", "x"},
           {"--store-platform", "HUAWEI"}, {"--ad-network", "maybe"}, {"--windowed", "--offscreen"},
           {"--width", "0"}}) {
    Parsed p = Parse(bad);
    EXPECT_FALSE(p.outcome.run) << bad[0];
    EXPECT_EQ(p.outcome.exitCode, 2) << bad[0];
    EXPECT_EQ(p.err.rfind("flume: ", 0), 0u) << p.err;
    EXPECT_NE(p.err.find("Usage:"), std::string::npos) << p.err;
  }
}

}  // namespace
}  // namespace flume
