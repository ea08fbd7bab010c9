/*
 * Feeds argument lists to the command-line parser inside the test process and checks the options,
 * the outcome and the two text streams it fills. Outcome.run tells whether the program may go on;
 * when it is false, the exit code separates a help request (0) from a refused command line (2).
 * The tests go from defaults through accepted values to refusals, where the wording of the message
 * is checked as well.
 */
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

// Takes the arguments by value, so putting the program name in front as argv[0] leaves the
// caller's list, such as a table row, unchanged.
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
  // Zero can stand for "not given" in seconds, frames, width and height, because a typed 0 is
  // refused for each of them.
  EXPECT_EQ(o.frames, 0u);
  EXPECT_EQ(o.scene, "");
  EXPECT_EQ(o.settingsPath, DefaultSettingsPath());
  EXPECT_EQ(o.scriptPath, "");
  EXPECT_EQ(o.tracePath, "");
  EXPECT_EQ(o.android, "simulated");
  EXPECT_EQ(o.storePlatform, "");
  EXPECT_EQ(o.adNetwork, "ok");
  EXPECT_FALSE(o.benchRender);
  EXPECT_EQ(o.benchCsvPath, "");
  EXPECT_EQ(o.renderScale, 0);  // the front end chooses
  EXPECT_EQ(o.width, 0);
  EXPECT_EQ(o.height, 0);
}

TEST(Options, EveryOptionReachesTheStruct) {
  // The seed is 2^64 - 1, the largest 64-bit value; parsing it through a double or a signed
  // integer would not give it back exactly.
  Parsed p = Parse({"--offscreen", "--seed", "18446744073709551615", "--dt", "0.02", "--frames", "9",
                    "--scene", "Level", "--settings", "s.json", "--script", "r.txt", "--trace", "-",
                    "--bench-render", "--capture-dir", "shots", "--android", "none",
                    "--store-platform", "OPPO", "--ad-network", "fail", "--width", "540", "--height", "960",
                    "--bench-csv", "frames.csv", "--render-scale", "0.75"});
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
  EXPECT_EQ(o.benchCsvPath, "frames.csv");
  EXPECT_DOUBLE_EQ(o.renderScale, 0.75);
  EXPECT_EQ(Parse({"--render-scale", "1"}).options.renderScale, 1);
  // "auto" is stored as 0, the same value as the default, so code reading the options sees no
  // difference between the two.
  EXPECT_EQ(Parse({"--render-scale", "auto"}).options.renderScale, 0);

  EXPECT_EQ(Parse({"--headless", "--seed", "0"}).options.mode, RunMode::Headless);
  // A typed seed of 0 still counts as given, which is why the flag is kept apart from the value.
  EXPECT_TRUE(Parse({"--headless", "--seed", "0"}).options.seedGiven);
  EXPECT_DOUBLE_EQ(Parse({"--seconds", "2.5"}).options.seconds, 2.5);
  // The help shows the default frame time as a fraction, so one is accepted.
  EXPECT_DOUBLE_EQ(Parse({"--dt", "1/30"}).options.dt, 1.0 / 30);
  EXPECT_DOUBLE_EQ(Parse({"--dt", "2.5e-2"}).options.dt, 0.025);
}

// Values the docs rule out are refused with a short message that names the
// option and what it takes; text that is no number is called so.
TEST(Options, RefusedValuesNameTheOptionAndItsRange) {
  // The rules are shared by the rows below: text that is no number gets a "not a number" lead
  // before the rule, while a number out of range gets the rule directly. So 18446744073709551616,
  // one past the largest seed, and 1e999, too large for a double, are both treated as numbers.
  const std::string dtRule = "--dt must be a positive number of seconds, e.g. 0.016 or 1/60";
  const std::string seedRule = "--seed must be a whole number from 0 to 18446744073709551615";
  const std::string framesRule = "--frames must be a whole number from 1 to 18446744073709551615";
  const std::string secondsRule = "--seconds must be a positive number of seconds";
  struct Case {
    // Each row needs an option and a value, since the failure messages below read args[0] and
    // args[1].
    std::vector<const char*> args;
    std::string message;  // the first line of stderr starts with "flume: " and this
  } cases[] = {
      {{"--dt", "nan"}, "--dt: \"nan\" is not a number; " + dtRule},
      {{"--dt", "fast"}, "--dt: \"fast\" is not a number; " + dtRule},
      {{"--dt", "0"}, dtRule + " (not \"0\")"},
      {{"--dt", "-1"}, dtRule},
      {{"--dt", "1e999"}, dtRule},
      {{"--dt", "1/0"}, dtRule},
      {{"--dt", "0x10"}, "--dt: \"0x10\" is not a number"},
      {{"--dt", " 1"}, "--dt: \" 1\" is not a number"},
      {{"--seconds", "nan"}, "--seconds: \"nan\" is not a number; " + secondsRule},
      {{"--seconds", "0"}, secondsRule},
      {{"--seed", "-1"}, seedRule + " (not \"-1\")"},
      {{"--seed", "18446744073709551616"}, seedRule},
      {{"--seed", "1.5"}, seedRule},
      {{"--seed", "fast"}, "--seed: \"fast\" is not a number; " + seedRule},
      {{"--frames", "18446744073709551616"}, framesRule},
      {{"--frames", "0"}, framesRule},
      {{"--width", "0"}, "--width must be a whole number of pixels from 1 to 16384"},
      {{"--height", "100000"}, "--height must be a whole number of pixels from 1 to 16384"},
      {{"--script", "."}, "--script: \".\" is a directory, not a script file"},
      {{"--script", ""}, "--script needs a file name"},
      {{"--scene", ""}, "--scene needs a scene name"},
      {{"--settings", ""}, "--settings needs a file name"},
      {{"--trace", ""}, "--trace needs a file name, or - for stdout"},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.args);
    EXPECT_FALSE(p.outcome.run) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(p.outcome.exitCode, 2) << c.args[0] << " " << c.args[1];
    const std::string first = p.err.substr(0, p.err.find('\n'));
    // Only the start of the line is compared, so a row may leave out the tail: the "0" row for
    // --dt also checks the quoted value, the "-1" row just the rule.
    EXPECT_EQ(first.rfind("flume: " + c.message, 0), 0u) << first;
    // The limit covers the whole line, the "flume: " prefix included.
    EXPECT_LT(first.size(), 120u) << first;
  }
}

TEST(Options, AutopilotWithAndWithoutWords) {
  EXPECT_FALSE(Parse({}).options.autopilot);
  // The words after --autopilot are optional, so a following option must not be swallowed as its
  // words: --headless still sets the mode here.
  Parsed bare = Parse({"--autopilot", "--headless"});
  ASSERT_TRUE(bare.outcome.run) << bare.err;
  EXPECT_TRUE(bare.options.autopilot);
  EXPECT_EQ(bare.options.autopilotWords, "");
  EXPECT_EQ(bare.options.mode, RunMode::Headless);
  Parsed words = Parse({"--autopilot", "swipes,avoid,ride"});
  ASSERT_TRUE(words.outcome.run) << words.err;
  AutopilotSettings s;
  // The options carry the words as plain text, and turning them into settings is a separate call.
  // The parser checks them all the same, as the unknown word below is refused with exit code 2.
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

  // Covers unknown options, stray words, bad values, and two modes that are each valid alone but
  // not together. Unlike the table of messages above, this also wants the usage text after the
  // error.
  for (std::vector<const char*> bad : std::vector<std::vector<const char*>>{
           {"--nope"}, {"extra"}, {"--dt", "-1"}, {"--frames", "0"}, {"--seconds", "x"},
           {"--store-platform", "HUAWEI"}, {"--ad-network", "maybe"}, {"--windowed", "--offscreen"},
           {"--width", "0"}, {"--render-scale", "0.4"}, {"--render-scale", "1.5"},
           {"--render-scale", "0.8x"}, {"--render-scale", "fast"}}) {
    Parsed p = Parse(bad);
    EXPECT_FALSE(p.outcome.run) << bad[0];
    EXPECT_EQ(p.outcome.exitCode, 2) << bad[0];
    EXPECT_EQ(p.err.rfind("flume: ", 0), 0u) << p.err;
    EXPECT_NE(p.err.find("Usage:"), std::string::npos) << p.err;
  }
}

}  // namespace
}  // namespace flume
