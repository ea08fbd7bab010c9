// The built binary, end to end: `flume --headless` on the demo scene with a
// script and `--trace -`, and its refusals.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What one run of the binary left behind. The exit code stays -1 when the process did not exit
// normally, for instance when a signal ended it.
struct RunResult {
  int exitCode = -1;
  std::string out, err;
  std::vector<nlohmann::json> trace;  // the JSON lines of stdout
  std::vector<std::string> plain;     // the other lines of stdout

  // Returns copies in trace order. The lines are const here, and the const operator[] of
  // nlohmann::json requires the key to exist, so each trace line has to carry an "event".
  std::vector<nlohmann::json> Of(const std::string& event) const {
    std::vector<nlohmann::json> v;
    for (auto& j : trace)
      if (j["event"] == event) v.push_back(j);
    return v;
  }
  std::vector<std::string> Logs() const {
    std::vector<std::string> v;
    for (auto& j : Of("log")) v.push_back(j["text"]);
    return v;
  }
};

class RunnerTest : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // directories; leftovers under the same name are removed first.
    dir = fs::temp_directory_path() /
          ("flume-app-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Write(const std::string& name, const std::string& text) {
    fs::path p = dir / name;
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the binary is started.
    std::ofstream(p) << text;
    return p.string();
  }
  // A file that cannot be opened reads as an empty string, so a missing output shows up as a
  // failed expectation on its text.
  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs the binary through the shell and waits for it. The arguments are pasted in as they are,
  // so callers quote their paths themselves. Each call overwrites the captured output of the call
  // before; the returned result holds its own copy.
  RunResult Flume(const std::string& args) {
    const fs::path out = dir / "stdout", err = dir / "stderr";
    std::string cmd = std::string("'") + FLUME_BINARY + "' " + args + " >'" + out.string() + "' 2>'" +
                      err.string() + "' </dev/null";
    int status = std::system(cmd.c_str());
    RunResult r;
    // std::system returns a wait status and not the exit code, so an exit with 2 has to be
    // unpacked before it can be compared with 2.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(out);
    r.err = Slurp(err);
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      // With --trace - the trace shares stdout with the log text, and the two are told apart by
      // the opening characters. This relies on "frame" being the first key of each trace line.
      if (line.rfind("{\"frame\":", 0) == 0)
        r.trace.push_back(nlohmann::json::parse(line));
      else
        r.plain.push_back(line);
    }
    return r;
  }
  // Lives in the test's own directory, so values saved by earlier tests cannot leak in; two runs
  // within one test do share the file.
  std::string Settings() { return "--settings '" + (dir / "settings.json").string() + "'"; }
};

TEST_F(RunnerTest, DemoRunWithScriptTracesTheDocumentedEvents) {
  const std::string script = Write("run.txt",
                                   "# the demo, driven\n"
                                   "at 0.5 key a\n"
                                   "at 1 click Canvas/Play\n"
                                   "at 1.5 android ChangePlatform 1\n"
                                   "at 2 click Nowhere\n"
                                   "at 2.5 dump Canvas\n"
                                   "at 3 capture shot.png\n"
                                   "at 6 quit\n");
  RunResult r = Flume("--headless --scene Demo --seed 7 " + Settings() + " --script '" + script +
                "' --trace -");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_FALSE(r.trace.empty());

  // Every line has an integer frame, a time and an event; frames never go back.
  uint64_t lastFrame = 0;
  for (auto& j : r.trace) {
    ASSERT_TRUE(j["frame"].is_number_unsigned()) << j;
    ASSERT_TRUE(j["t"].is_number()) << j;
    ASSERT_TRUE(j["event"].is_string()) << j;
    EXPECT_GE(j["frame"].get<uint64_t>(), lastFrame) << j;
    lastFrame = j["frame"];
  }
  EXPECT_EQ(r.trace.front()["event"], "start");
  EXPECT_EQ(r.trace.front()["seed"], 7);
  EXPECT_DOUBLE_EQ(r.trace.front()["dt"].get<double>(), 1.0 / 60);

  auto scenes = r.Of("scene");
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0]["name"], "Demo");
  EXPECT_EQ(scenes[0]["index"], 50);
  EXPECT_EQ(scenes[0]["frame"], 0);

  // The key and the click land in the frame their time falls due in.
  auto logs = r.Logs();
  auto has = [&](const std::string& text) {
    return std::find(logs.begin(), logs.end(), text) != logs.end();
  };
  EXPECT_TRUE(has("Demo: key a"));
  EXPECT_TRUE(has("Demo: Play clicked (1)"));
  EXPECT_TRUE(has("Demo: Android ChangePlatform \"1\""));
  EXPECT_TRUE(has("Demo: tick 3"));
  EXPECT_TRUE(has("Demo: trigger Switch East met; taking the inbound path (lap 1)"));
  for (auto& j : r.Of("log")) {
    EXPECT_TRUE(j["written"].get<bool>());
    if (j["text"] == "Demo: key a") {
      // Times become frames at 60 per second: 0.5 s is frame 30, and likewise the click at 1 s is
      // frame 60, the android message at 1.5 s frame 90 and the quit at 6 s frame 360.
      EXPECT_EQ(j["frame"], 30);
      EXPECT_DOUBLE_EQ(j["t"].get<double>(), 0.5);
    }
  }
  // Debug lines are written to stdout as well while the log is on.
  EXPECT_NE(std::find(r.plain.begin(), r.plain.end(), "Demo: key a"), r.plain.end());

  auto settings = r.Of("setting");
  // One click saves one setting; the second click in the script finds no object and so adds
  // nothing.
  ASSERT_EQ(settings.size(), 1u);
  EXPECT_EQ(settings[0]["key"], "Demo Clicks");
  EXPECT_EQ(settings[0]["value"], 1);
  EXPECT_EQ(settings[0]["frame"], 60);

  bool music = false, click = false;
  for (auto& j : r.Of("sound")) {
    // Flags gathered over the sound events, so that neither the order of the two sounds nor
    // further sounds matter.
    music |= j["object"] == "Music" && j["clip"] == "menu_music" && j["op"] == "play";
    click |= j["object"] == "ButtonSound" && j["clip"] == "click" && j["op"] == "oneshot";
  }
  EXPECT_TRUE(music);
  EXPECT_TRUE(click);

  bool android = false;
  for (auto& j : r.Of("message"))
    android |= j["object"] == "AdEmpty" && j["name"] == "ChangePlatform" && j["frame"] == 90;
  EXPECT_TRUE(android);

  auto errors = r.Of("error");
  // A click without a target is reported, in the trace and on stderr, but does not end the run:
  // the dump and the capture after it still happen and the exit code is 0.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0]["text"].get<std::string>().find("run.txt:5: click: no object matches \"Nowhere\""),
            std::string::npos)
      << errors[0];
  EXPECT_NE(r.err.find("run.txt:5: click: no object matches"), std::string::npos) << r.err;

  auto captures = r.Of("capture");
  ASSERT_EQ(captures.size(), 1u);
  EXPECT_EQ(captures[0]["file"], "shot.png");

  auto states = r.Of("state");
  ASSERT_EQ(states.size(), 1u);
  const auto& st = states[0];
  EXPECT_EQ(st["timeScale"], 1.0);
  ASSERT_TRUE(st["constansts"].is_object());
  for (const char* field : {"isGameStarted", "isGamePaused", "isGameOver", "isCrashed", "SceneToLoad",
                            "isFromGamePlay", "adCount", "gamePlayAdCount", "isNeutral", "gameOverCount"})
    EXPECT_TRUE(st["constansts"].contains(field)) << field;
  EXPECT_EQ(st["constansts"]["gameOverCount"], 1);
  EXPECT_EQ(st["constansts"]["isGamePaused"], false);
  ASSERT_TRUE(st["objects"].is_array());
  ASSERT_GE(st["objects"].size(), 4u);
  EXPECT_EQ(st["objects"][0]["path"], "Canvas");
  bool label = false;
  for (auto& o : st["objects"]) {
    for (const char* key : {"path", "tag", "active", "self", "pos", "lpos", "lrot", "lscale"})
      EXPECT_TRUE(o.contains(key)) << key << " in " << o;
    // "dump Canvas" must leave out other roots, such as the rider and the track, which a dump
    // without an argument lists.
    EXPECT_EQ(o["path"].get<std::string>().rfind("Canvas", 0), 0u);  // only the subtree
    EXPECT_EQ(o["pos"].size(), 3u);
    if (o["path"] == "Canvas/Clicks") {
      label = true;
      // The dump at 2.5 s comes after the click at 1 s, so the label already shows the new count.
      EXPECT_EQ(o["text"], "Clicks: 1");
      EXPECT_EQ(o["lpos"], nlohmann::json::array({0, 680, 0}));
      EXPECT_EQ(o["active"], true);
      EXPECT_EQ(o["tag"], "Untagged");
    }
  }
  EXPECT_TRUE(label);

  EXPECT_EQ(r.trace.back()["event"], "end");
  EXPECT_EQ(r.trace.back()["reason"], "quit");
  EXPECT_EQ(r.trace.back()["frame"], 360);
}

TEST_F(RunnerTest, WholeSceneDumpAndRunLengthOptions) {
  const std::string script = Write("dump.txt", "at 0 dump\n");
  RunResult r = Flume("--headless --scene Demo --frames 5 " + Settings() + " --script '" + script +
                "' --trace -");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto states = r.Of("state");
  ASSERT_EQ(states.size(), 1u);
  std::vector<std::string> paths;
  for (auto& o : states[0]["objects"]) paths.push_back(o["path"]);
  for (const char* p : {"Main Camera", "Rider", "Rider/Body", "Track/Outbound/Waypoint 0", "Canvas/Play/Label"})
    EXPECT_NE(std::find(paths.begin(), paths.end(), p), paths.end()) << p;
  // The script has no quit, so the frame limit is what ends this run, and the end event gives that
  // as its reason.
  EXPECT_EQ(r.trace.back()["event"], "end");
  EXPECT_EQ(r.trace.back()["reason"], "frames");
  EXPECT_EQ(r.trace.back()["frames"], 5);

  // --seconds with a coarser frame; the trace can go to a file too.
  const std::string file = (dir / "trace.jsonl").string();
  // 2 seconds at 0.25 a frame make 8 frames, the frame number and time expected of the end event.
  RunResult s = Flume("--headless --scene Demo --dt 0.25 --seconds 2 --seed 1 " + Settings() + " --trace '" +
                file + "'");
  ASSERT_EQ(s.exitCode, 0) << s.err;
  std::istringstream lines(Slurp(file));
  std::string line, last;
  while (std::getline(lines, line)) last = line;
  auto end = nlohmann::json::parse(last);
  EXPECT_EQ(end["event"], "end");
  EXPECT_EQ(end["frame"], 8);
  EXPECT_DOUBLE_EQ(end["t"].get<double>(), 2.0);
}

TEST_F(RunnerTest, BadScriptIsRefusedBeforeTheRunWithFileAndLine) {
  const std::string script = Write("bad.txt", "at 0 key a\n\nat 1 clik Play\nat 2 quit\n");
  RunResult r = Flume("--headless --scene Demo " + Settings() + " --script '" + script + "' --trace -");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find(script + ":3: unknown command 'clik'"), std::string::npos) << r.err;
  EXPECT_TRUE(r.trace.empty()) << r.out;

  RunResult missing = Flume("--headless " + Settings() + " --script '" + (dir / "none.txt").string() + "'");
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("none.txt: cannot open the script"), std::string::npos) << missing.err;
}

TEST_F(RunnerTest, UsageErrorsExitWithTwo) {
  RunResult unknown = Flume("--headless --frobnicate");
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.err.find("--frobnicate"), std::string::npos) << unknown.err;
  EXPECT_NE(unknown.err.find("--script"), std::string::npos) << "usage expected: " << unknown.err;

  // Bad values stand beside options that are fine alone but clash: --frames and --seconds both set
  // the length of the run, --headless and --offscreen both set the mode.
  for (const char* args : {"--headless --dt 0", "--headless --frames 3 --seconds 1",
                           "--headless --android maybe", "--headless --offscreen", "--headless --seed x"}) {
    RunResult r = Flume(args);
    EXPECT_EQ(r.exitCode, 2) << args << "\n" << r.err;
  }

  // The option itself is well formed here; it is the name that matches no scene, and that ends
  // with the same exit code as a usage error.
  RunResult scene = Flume("--headless --scene Nowhere " + Settings());
  EXPECT_EQ(scene.exitCode, 2);
  EXPECT_NE(scene.err.find("unknown scene \"Nowhere\""), std::string::npos) << scene.err;
  EXPECT_NE(scene.err.find("Demo"), std::string::npos) << "the known scenes are listed: " << scene.err;

  RunResult help = Flume("--help");
  EXPECT_EQ(help.exitCode, 0);
  // Help that was asked for goes to stdout with exit code 0, while the usage text after an error
  // goes to stderr.
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
}

}  // namespace
