// The whole flow around two runs, played by the built binary with a script:
// boot, main menu, loading screen, character selection, a run that ends in a
// crash and the level-failed dialog, back to the main menu, and round again,
// with the simulated Android side recording the bridge's calls.
// Checks the scene order and timing, the menu music's life, the follow-up of
// a run in the main menu and the stored settings, from the trace.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A run ends in a crash well within this time after "Level" loads (no one
// steers); the script clicks the level-failed dialog's main-menu button then.
constexpr const char* kScript = R"(# round 1
at 6      dump
at 7      click Buttons/Play
at 9      dump
at 14     dump
at 15     press Card3/Rider3
at 15.3   release Card3/Rider3
at 23     dump
at 99.5   dump Canvas/LevelFailedDialog
at 100    click LevelFailedDialog/Dialog/Menu/MainMenu
at 101    click Buttons/RateUs
at 101.5  dump
at 102.5  dump RateDialog
at 103.5  dump RateDialog
# round 2
at 105    click Buttons/Play
at 112    press Card1/Rider1
at 112.2  release Card1/Rider1
at 120    dump
at 199.5  dump Canvas/LevelFailedDialog
at 200    click LevelFailedDialog/Dialog/Menu/MainMenu
at 201    dump
at 205    quit
)";

struct Flow {
  int exitCode = -1;
  std::string err;
  std::vector<json> trace;
  json settings;

  std::vector<json> Of(const std::string& event) const {
    std::vector<json> v;
    for (auto& j : trace)
      if (j["event"] == event) v.push_back(j);
    return v;
  }
  // The state dump written at run time `t`.
  json DumpAt(double t) const {
    for (auto& j : Of("state"))
      if (std::abs(j["t"].get<double>() - t) < 0.01) return j;
    return json();
  }
  static const json* Object(const json& dump, const std::string& path) {
    for (auto& o : dump["objects"])
      if (o["path"] == path) return &o;
    return nullptr;
  }
  // Run time of each scene load, in order.
  std::vector<std::pair<std::string, double>> Loads() const {
    std::vector<std::pair<std::string, double>> v;
    for (auto& j : Of("scene")) v.emplace_back(j["name"], j["t"]);
    return v;
  }
};

class MenuFlow : public ::testing::Test {
 protected:
  static Flow* flow;

  static void SetUpTestSuite() {
    const fs::path dir = fs::temp_directory_path() / ("flume-menu-flow-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "flow.txt") << kScript;
    const fs::path settings = dir / "settings.json", trace = dir / "trace.jsonl", err = dir / "stderr";
    const std::string cmd = std::string("'") + FLUME_BINARY + "' --headless --android simulated --seed 11 --settings '" +
                            settings.string() + "' --script '" + (dir / "flow.txt").string() +
                            "' --trace '" + trace.string() + "' >/dev/null 2>'" + err.string() +
                            "' </dev/null";
    flow = new Flow;
    const int status = std::system(cmd.c_str());
    flow->exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) flow->trace.push_back(json::parse(line));
    std::stringstream e;
    e << std::ifstream(err).rdbuf();
    flow->err = e.str();
    std::ifstream s(settings);
    if (s) flow->settings = json::parse(s, nullptr, false);
    fs::remove_all(dir);
  }
  static void TearDownTestSuite() {
    delete flow;
    flow = nullptr;
  }
  const Flow& F() const { return *flow; }
};
Flow* MenuFlow::flow = nullptr;

TEST_F(MenuFlow, RunsToTheScriptsEndWithoutScriptErrors) {
  EXPECT_EQ(F().exitCode, 0) << F().err;
  ASSERT_FALSE(F().trace.empty());
  EXPECT_EQ(F().trace.back()["event"], "end");
  EXPECT_EQ(F().trace.back()["reason"], "quit");
  for (auto& e : F().Of("error")) ADD_FAILURE() << e["text"];
}

TEST_F(MenuFlow, ScenesFollowEachOtherOnTime) {
  const auto loads = F().Loads();
  std::vector<std::string> names;
  for (auto& [n, t] : loads) names.push_back(n);
  const std::vector<std::string> round{"MainMenu", "LoadingScene", "SelectionScene", "LoadingScene", "Level"};
  std::vector<std::string> expected{"Boot"};
  for (int i = 0; i < 2; ++i) expected.insert(expected.end(), round.begin(), round.end());
  expected.push_back("MainMenu");
  ASSERT_EQ(names, expected);
  // The boot screen waits 3 s; each loading screen 5.2 s.
  EXPECT_NEAR(loads[1].second - loads[0].second, 3.0, 0.05);
  for (size_t i = 0; i + 1 < loads.size(); ++i) {
    if (loads[i].first == "LoadingScene") {
      EXPECT_NEAR(loads[i + 1].second - loads[i].second, 5.2, 0.05) << i;
    }
  }
  // Play and the release change scene at once.
  EXPECT_NEAR(loads[2].second, 7, 0.02);
  EXPECT_NEAR(loads[4].second, 15.3, 0.02);
  EXPECT_NEAR(loads[6].second, 100, 0.02);
}

TEST_F(MenuFlow, EachRunUsesTheChosenRiderAndEndsInTheLevelFailedDialog) {
  const json round1 = F().DumpAt(23), round2 = F().DumpAt(120);
  ASSERT_FALSE(round1.is_null());
  ASSERT_FALSE(round2.is_null());
  for (auto [dump, chosen] : {std::pair{&round1, "Character 3"}, std::pair{&round2, "Character 1"}}) {
    SCOPED_TRACE(chosen);
    EXPECT_EQ((*dump)["scene"], "Level");
    const json* rider = Flow::Object(*dump, chosen);
    ASSERT_NE(rider, nullptr);
    EXPECT_TRUE((*rider)["active"].get<bool>());
    EXPECT_EQ((*rider)["tag"], "Player");
  }
  for (double t : {99.5, 199.5}) {
    const json dialog = F().DumpAt(t);
    ASSERT_FALSE(dialog.is_null()) << t;
    ASSERT_FALSE(dialog["objects"].empty());
    EXPECT_TRUE(dialog["objects"][0]["active"].get<bool>()) << "level-failed dialog open at " << t;
  }
  std::vector<double> failed, interstitials;
  for (auto& a : F().Of("ads"))
    if (a["op"] == "LogEvent" && a["args"][0] == "Level  Failed") failed.push_back(a["t"]);
  for (auto& a : F().Of("android"))
    if (a["method"] == "ADShowChaPing") interstitials.push_back(a["t"]);
  ASSERT_EQ(failed.size(), 2u);
  // The advert bridge shows an interstitial as each level-failed dialog opens.
  ASSERT_EQ(interstitials.size(), 2u);
  for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(interstitials[i], failed[i], 0.05);
}

TEST_F(MenuFlow, MenuMusicIsMadeInTheMenusKeptThroughLoadingAndGoneInTheRun) {
  auto hasMusic = [&](double t) {
    const json d = F().DumpAt(t);
    EXPECT_FALSE(d.is_null()) << t;
    const json* m = Flow::Object(d, "Music");
    return m && (*m)["tag"] == "Music";
  };
  EXPECT_TRUE(hasMusic(6));    // main menu
  EXPECT_TRUE(hasMusic(9));    // kept into the loading screen
  EXPECT_TRUE(hasMusic(14));   // the selection made a new one
  EXPECT_FALSE(hasMusic(23));  // ended by the loading screen before the run
  EXPECT_FALSE(hasMusic(120));
  EXPECT_TRUE(hasMusic(101.5));  // back from the run straight to the main menu
  EXPECT_TRUE(hasMusic(201));

  // A new music object starts playing right after each menu screen loads,
  // and at no other time.
  std::vector<double> plays;
  for (auto& s : F().Of("sound"))
    if (s["object"] == "Music" && s["op"] == "play") plays.push_back(s["t"]);
  std::vector<double> menuLoads;
  for (auto& [n, t] : F().Loads())
    if (n == "MainMenu" || n == "SelectionScene") menuLoads.push_back(t);
  ASSERT_EQ(plays.size(), menuLoads.size());
  for (size_t i = 0; i < plays.size(); ++i) EXPECT_NEAR(plays[i], menuLoads[i], 0.02) << i;
}

TEST_F(MenuFlow, TheMainMenuFollowsUpARun) {
  std::vector<std::pair<std::string, double>> lines;
  for (auto& l : F().Of("log")) {
    const std::string text = l["text"];
    if (text == "False    0" || text.rfind("True    ", 0) == 0) lines.emplace_back(text, l["t"]);
    // The bridge switched the log off before its first frame; the trace keeps the lines.
    if (l["t"].get<double>() > 1) {
      EXPECT_FALSE(l["written"].get<bool>()) << text;
    }
  }
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].first, "False    0");
  EXPECT_EQ(lines[1].first, "True    1");
  EXPECT_EQ(lines[2].first, "True    2");

  // An interstitial request as each return from a run opens the menu, none on the first visit.
  std::vector<double> interstitials;
  for (auto& a : F().Of("ads"))
    if (a["op"] == "ShowInterstitialAd") interstitials.push_back(a["t"]);
  std::vector<double> menuStarts{lines[1].second, lines[2].second};
  size_t atMenu = 0;
  for (double t : interstitials)
    for (double m : menuStarts) atMenu += std::abs(t - m) < 1e-6;
  EXPECT_EQ(atMenu, 2u);

  // The rate dialog that the rate button opened is closed 3 s after arrival.
  const json open = F().DumpAt(102.5), closed = F().DumpAt(103.5);
  ASSERT_FALSE(open.is_null());
  ASSERT_FALSE(closed.is_null());
  EXPECT_TRUE(open["objects"][0]["self"].get<bool>());
  EXPECT_FALSE(closed["objects"][0]["self"].get<bool>());
}

TEST_F(MenuFlow, StoresTheRateCountTheFirstTimeMarkAndTheCharacter) {
  ASSERT_TRUE(F().settings.is_object()) << F().settings;
  EXPECT_EQ(F().settings.value("RateCount", -1), 2);
  EXPECT_EQ(F().settings.value("FirstTime", -1), 1);
  EXPECT_EQ(F().settings.value("Character", -1), 0);
  std::vector<int> characters;
  for (auto& s : F().Of("setting"))
    if (s["key"] == "Character") characters.push_back(s["value"]);
  EXPECT_EQ(characters, (std::vector<int>{2, 0}));
}

}  // namespace
