#pragma once
// Drives the real desktop front end under SDL's offscreen driver one frame at a
// time, with SDL events pushed as a player's: the base of the front-end tests.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/RunState.h"
#include "desktop/DesktopApp.h"
#include "desktop_support.h"
#include "platform/Engine.h"

namespace flume::testing {

class OffscreenAppTest : public ::testing::Test {
 protected:
  static constexpr double kDt = 0.05;  // a coarse step: the countdown alone is 4 s

  explicit OffscreenAppTest(std::string dirTag) : dirTag_(std::move(dirTag)) {}
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ResetRunState();
    dir_ = TempDir(dirTag_);
  }
  void TearDown() override {
    app_.reset();
    std::filesystem::remove_all(dir_);
  }
  // Options of an offscreen game in `scene` whose settings file holds `settings`.
  AppOptions Offscreen(const std::string& scene, const std::string& settings) {
    WriteFile(dir_ / "settings.json", settings);
    AppOptions o;
    o.mode = RunMode::Offscreen;
    o.scene = scene;
    o.settingsPath = (dir_ / "settings.json").string();
    o.seedGiven = true;
    o.dt = kDt;
    o.seconds = 600;
    o.captureDir = dir_.string();
    return o;
  }
  void Start(const AppOptions& o, bool followDisplay = false) {
    app_ = std::make_unique<DesktopApp>();
    app_->FollowDisplay(followDisplay);
    int code = 0;
    std::string message;
    ASSERT_TRUE(app_->Open(o, &code, &message)) << message;
  }
  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5); ++i) ASSERT_TRUE(app_->Frame());
  }
  void Push(SDL_Event e) {
    e.common.timestamp = SDL_GetTicks();
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  // A key pressed for one frame and released.
  void Key(SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.windowID = SDL_GetWindowID(app_->window().window());
    Push(e);
    Run(kDt);
    e.type = SDL_KEYUP;
    Push(e);
  }
  bool Active(const std::string& name) {
    GameObject* o = Objects::Find(name);
    return o && o->activeInHierarchy();
  }

  std::filesystem::path dir_;
  std::unique_ptr<DesktopApp> app_;

 private:
  std::string dirTag_;
};

}  // namespace flume::testing
