// A player's window remembered across runs through the session: what the
// front end reports is stored when it changes and comes back at the next
// start; the command line wins for its run without being stored; runs that
// are not a player's window neither read nor write it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "core/StoredSettings.h"
#include "platform/Engine.h"
#include "run/Session.h"

namespace flume {
namespace {

namespace fs = std::filesystem;

class WindowMemory : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("flume-window-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::unique_ptr<Session> Start(bool display, AppOptions o = {}) {
    o.mode = RunMode::Headless;
    o.scene = "Demo";
    o.settingsPath = (dir / "settings.json").string();
    o.seedGiven = true;
    SessionBackends b;
    b.displaySettings = display;
    SessionError err;
    auto s = Session::Create(o, b, &err);
    EXPECT_TRUE(s) << err.message;
    return s;
  }
  SettingsStore Reread() { return SettingsStore((dir / "settings.json").string(), GameSettingKeys()); }
};

TEST_F(WindowMemory, WhatTheWindowReportsComesBackNextRun) {
  {
    auto s = Start(true);
    ApplicationState& app = s->engine().application();
    EXPECT_EQ(app.window.width, 0);  // nothing remembered yet
    s->Step(1.0f / 60);              // the window as it opened
    app.window = WindowPlacement{.x = 120, .y = 80, .width = 700, .height = 1000, .positioned = true};
    app.fullscreen = true;
    s->Step(1.0f / 60);
    EXPECT_FALSE(Reread().HasKey(keys::kWindowX)) << "stored while it may still be moving";
    for (int i = 0; i < 40; ++i) s->Step(1.0f / 60);  // at rest
    SettingsStore stored = Reread();
    EXPECT_EQ(stored.GetInt(keys::kWindowX), 120);
    EXPECT_EQ(stored.GetInt(keys::kWindowHeight), 1000);
    EXPECT_EQ(stored.GetInt(keys::kFullscreen), 1);
    // Moved just before it was closed: stored on the way out.
    app.window.x = 140;
    app.fullscreen = false;
    s->Finish("window closed");
  }
  auto s = Start(true);
  const ApplicationState& app = s->engine().application();
  EXPECT_EQ(app.window, (WindowPlacement{.x = 140, .y = 80, .width = 700, .height = 1000, .positioned = true}));
  EXPECT_FALSE(app.fullscreen);
}

TEST_F(WindowMemory, TheCommandLineWinsForItsRunAndIsNotStored) {
  std::ofstream(dir / "settings.json") << R"({"WindowWidth": 700, "WindowHeight": 1000, "RenderScale": 75})";
  AppOptions o;
  o.width = 400;
  o.height = 600;
  o.renderScale = 0.5;
  o.renderScaleGiven = true;
  auto s = Start(true, o);
  ApplicationState& app = s->engine().application();
  EXPECT_EQ(app.window.width, 400);
  EXPECT_EQ(app.window.height, 600);
  EXPECT_DOUBLE_EQ(app.renderScale, 0.5);
  // The window opened as asked and says so (with where it was put): nothing stored.
  app.window = WindowPlacement{.x = 200, .y = 100, .width = 400, .height = 600, .positioned = true};
  for (int i = 0; i < 3; ++i) s->Step(1.0f / 60);
  s->Finish("window closed");
  SettingsStore stored = Reread();
  EXPECT_EQ(stored.GetInt(keys::kWindowWidth), 700);
  EXPECT_EQ(stored.GetInt(keys::kRenderScale), 75);
  // `--render-scale auto` given wins too: the front end's own choice, not the stored 75 %.
  AppOptions autoScale;
  autoScale.renderScaleGiven = true;
  EXPECT_DOUBLE_EQ(Start(true, autoScale)->engine().application().renderScale, kRenderScaleDefault);
}

TEST_F(WindowMemory, WhereTheRenderScaleSettledIsStoredAtOnceAndComesBackNextRun) {
  {
    auto s = Start(true);
    ApplicationState& app = s->engine().application();
    EXPECT_EQ(app.settledRenderScale, 0);  // nothing known yet
    s->Step(1.0f / 60);
    app.settledRenderScale = 0.625;  // the front end reports where it settled
    s->Step(1.0f / 60);
    s->Step(1.0f / 60);  // the frame that writes the file
    EXPECT_EQ(Reread().GetInt(keys::kRenderScaleSettled), 63);
    app.settledRenderScale = 0.75;
    s->Finish("window closed");
  }
  EXPECT_DOUBLE_EQ(Start(true)->engine().application().settledRenderScale, 0.75);
  // A value out of range is left out with a message, and the front end starts at full scale.
  for (const char* bad : {R"({"RenderScaleSettled": 20})", R"({"RenderScaleSettled": 150})"}) {
    std::ofstream(dir / "settings.json") << bad;
    EXPECT_EQ(Start(true)->engine().application().settledRenderScale, 0) << bad;
  }
}

TEST_F(WindowMemory, OtherRunsNeitherReadNorWriteIt) {
  std::ofstream(dir / "settings.json")
      << R"({"WindowWidth": 700, "WindowHeight": 1000, "Fullscreen": 1, "MusicVolume": 30, "RenderScaleSettled": 50})";
  auto s = Start(false);
  ApplicationState& app = s->engine().application();
  EXPECT_EQ(app.window.width, 0);
  EXPECT_EQ(app.settledRenderScale, 0);
  EXPECT_FALSE(app.fullscreen);
  EXPECT_FLOAT_EQ(s->engine().audioGroupVolume(AudioGroup::Music), 0.3f);  // the volumes apply everywhere
  s->Step(1.0f / 60);
  app.window = WindowPlacement{.x = 1, .y = 2, .width = 300, .height = 400, .positioned = true};
  app.settledRenderScale = 1;
  for (int i = 0; i < 40; ++i) s->Step(1.0f / 60);
  s->Finish("stopped");
  EXPECT_EQ(Reread().GetInt(keys::kWindowWidth), 700);
  EXPECT_EQ(Reread().GetInt(keys::kRenderScaleSettled), 50);
}

}  // namespace
}  // namespace flume
