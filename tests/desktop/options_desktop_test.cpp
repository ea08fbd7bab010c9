// The options panel and the remembered window through the real desktop
// front end under SDL's offscreen driver: keys pushed as SDL events open the
// panel and change the render quality, which is stored and drawn; a window
// that follows the display settings comes back where it was left.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/StoredSettings.h"
#include "offscreen_app_fixture.h"
#include "run/Session.h"

namespace {

using namespace flume;
using namespace flume::testing;
namespace fs = std::filesystem;

class OptionsDesktop : public OffscreenAppTest {
 protected:
  OptionsDesktop() : OffscreenAppTest("options") {}
  void Open(const std::string& settings, bool followDisplay, int width = 0, int height = 0) {
    AppOptions o = Offscreen("MainMenu", settings);
    o.width = width;
    o.height = height;
    Start(o, followDisplay);
  }
  void Close() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    Push(e);
    EXPECT_FALSE(app_->Frame());
  }
  std::string Focused() {
    Button* b = app_->engine().focus().focused();
    return b ? b->gameObject().path() : "none";
  }
  SettingsStore Stored() { return SettingsStore((dir_ / "settings.json").string(), GameSettingKeys()); }
};

TEST_F(OptionsDesktop, KeysOpenThePanelAndTheRenderQualityIsStoredAndDrawn) {
  Open(R"({"Help": 1})", false);
  Run(4);  // past the menu's back-key guard
  EXPECT_DOUBLE_EQ(app_->window().renderScale(), 1.0);  // offscreen pictures: full scale
  Key(SDLK_DOWN);  // shows the focus on Play
  Key(SDLK_UP);    // the top row: Options
  ASSERT_EQ(Focused(), "Canvas/Buttons/Options");
  Key(SDLK_RETURN);
  ASSERT_TRUE(Active("OptionsDialog"));
  Run(1);  // the dialog's first moments
  // A fresh focus on the panel's first button, Music's "-"; down the rows to Quality.
  ASSERT_EQ(Focused(), "Canvas/OptionsDialog/Panel/Music/Down");
  for (int i = 0; i < 4; ++i) Key(SDLK_DOWN);
  ASSERT_EQ(Focused(), "Canvas/OptionsDialog/Panel/Quality/Value");
  Key(SDLK_RETURN);  // 100% -> AUTO
  Key(SDLK_RETURN);  // AUTO -> 50%
  Run(0.2);
  EXPECT_EQ(Stored().GetInt(keys::kRenderScale, -1), 50);
  EXPECT_DOUBLE_EQ(app_->window().renderScale(), 0.5);
  Key(SDLK_ESCAPE);
  Run(0.5);
  EXPECT_FALSE(Active("OptionsDialog"));
  EXPECT_FALSE(Active("ExitDialog"));
}

TEST_F(OptionsDesktop, AnAdaptiveScaleStartsWhereItLastSettled) {
  // Stored: the render quality on AUTO, and where it settled in the run before.
  Open(R"({"Help": 1, "RenderScale": 0, "RenderScaleSettled": 75})", true);
  Run(0.1);
  EXPECT_DOUBLE_EQ(app_->window().renderScale(), 0.75);
}

TEST_F(OptionsDesktop, AMenusFramesDoNotMoveTheAdaptiveScale) {
  // A menu has no 3D view: its fast frames say nothing of what the view costs,
  // and must not grow the scale back just before the next ride.
  Open(R"({"Help": 1, "RenderScale": 0, "RenderScaleSettled": 88})", true);
  Run(10);  // several holds' worth of frames
  EXPECT_DOUBLE_EQ(app_->window().renderScale(), 0.875);
}

TEST_F(OptionsDesktop, TheWindowComesBackWhereItWasLeft) {
  Open(R"({"Help": 1, "WindowX": 30, "WindowY": 40, "WindowWidth": 400, "WindowHeight": 640})", true);
  int x = 0, y = 0, w = 0, h = 0;
  SDL_Window* win = app_->window().window();
  SDL_GetWindowPosition(win, &x, &y);
  SDL_GetWindowSize(win, &w, &h);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 640);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
  Run(0.5);
  SDL_SetWindowSize(win, 360, 600);
  SDL_SetWindowPosition(win, 50, 20);
  Run(0.1);
  Close();
  SettingsStore stored = Stored();
  EXPECT_EQ(stored.GetInt(keys::kWindowX), 50);
  EXPECT_EQ(stored.GetInt(keys::kWindowY), 20);
  EXPECT_EQ(stored.GetInt(keys::kWindowWidth), 360);
  EXPECT_EQ(stored.GetInt(keys::kWindowHeight), 600);
  app_.reset();

  Open(Slurp(dir_ / "settings.json"), true);
  win = app_->window().window();
  SDL_GetWindowPosition(win, &x, &y);
  SDL_GetWindowSize(win, &w, &h);
  EXPECT_EQ(w, 360);
  EXPECT_EQ(h, 600);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 20);
}

TEST_F(OptionsDesktop, APlaceOffEveryDisplayIsNotRestored) {
  ::testing::internal::CaptureStderr();
  Open(R"({"Help": 1, "WindowX": 40000, "WindowY": -30000, "WindowWidth": 400, "WindowHeight": 640})", true);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("off every display"), std::string::npos) << err;
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(app_->window().window(), &x, &y);
  SDL_GetWindowSize(app_->window().window(), &w, &h);
  SDL_Rect d;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &d), 0);
  EXPECT_EQ(w, 400);  // the size is kept
  EXPECT_TRUE(x >= d.x && x < d.x + d.w && y >= d.y && y < d.y + d.h) << x << "," << y;
}

TEST_F(OptionsDesktop, ACommandLineSizeWinsAndIsNotStored) {
  Open(R"({"Help": 1, "WindowX": 30, "WindowY": 40, "WindowWidth": 400, "WindowHeight": 640})", true, 300, 500);
  int w = 0, h = 0;
  SDL_GetWindowSize(app_->window().window(), &w, &h);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 500);
  Run(0.3);
  Close();
  EXPECT_EQ(Stored().GetInt(keys::kWindowWidth), 400);
  EXPECT_EQ(Stored().GetInt(keys::kWindowHeight), 640);
}

}  // namespace
