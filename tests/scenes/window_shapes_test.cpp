// The game's own screens in windows of every shape from 9:21 to 21:9: every
// dim backdrop and screen picture covers the whole window, the HUD holds to
// the window's edges as it sits on the 9:16 canvas, and the dialogs' panels
// stay centred at their size.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/Constansts.h"
#include "core/SwipeControl.h"
#include "platform/Engine.h"
#include "scenes/GameContent.h"

namespace flume {
namespace {

const Vec2 kScreens[] = {{400, 900}, {540, 960}, {1280, 720}, {1920, 1080}, {2100, 900}};
constexpr float kEps = 0.05f;

class WindowShapes : public ::testing::Test {
 protected:
  Engine engine{EngineConfig{.seed = 3}};

  void SetUp() override {
    Constansts::isGameStarted = Constansts::isGamePaused = false;
    Constansts::isGameOver = Constansts::isCrashed = Constansts::isNeutral = false;
    SwipeControl::swipeDirection = Swipe::None;
    RegisterGameContent();
    Settings::SetInt("Help", 1);
  }
  void Load(const std::string& scene) {
    Scenes::Load(scene);
    engine.ApplySceneLoad();
    engine.Frame(1.0f / 60);
  }
  void Screen(Vec2 size) {
    InputFrame in;
    in.screenSize = size;
    engine.SetInput(in);
  }
  // Every object under the scene's roots, active or not.
  void Each(const std::function<void(GameObject&)>& fn) {
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
      fn(o);
      for (GameObject* c : o.children()) walk(*c);
    };
    for (GameObject* r : engine.roots()) walk(*r);
  }
  GameObject* Find(const std::string& path) {
    GameObject* found = nullptr;
    Each([&](GameObject& o) {
      if (!found && o.path() == path) found = &o;
    });
    return found;
  }
  static void ExpectCovers(const GameObject& o, Vec2 screen) {
    SCOPED_TRACE(o.path());
    const UI::Rect r = UI::CanvasRect(o);
    const Vec2 half = UI::CanvasExtent(screen) * 0.5f;
    EXPECT_LE(r.center.x - r.size.x * 0.5f, -half.x + kEps);
    EXPECT_GE(r.center.x + r.size.x * 0.5f, half.x - kEps);
    EXPECT_LE(r.center.y - r.size.y * 0.5f, -half.y + kEps);
    EXPECT_GE(r.center.y + r.size.y * 0.5f, half.y - kEps);
  }
  // Distances of an element's edges to the window's (left, right, bottom, top).
  static Vec4 Margins(const GameObject& o, Vec2 screen) {
    const UI::Rect r = UI::CanvasRect(o);
    const Vec2 half = UI::CanvasExtent(screen) * 0.5f;
    const Vec2 lo = r.center - r.size * 0.5f, hi = r.center + r.size * 0.5f;
    return Vec4(lo.x + half.x, half.x - hi.x, lo.y + half.y, half.y - hi.y);
  }
};

// What a screen should cover: dim backdrops and the pictures behind a screen.
bool IsBackdrop(const GameObject& o) {
  const std::string& n = o.name();
  return n == "Backdrop" || n == "Shade" || n == "Background" || n == "BG_A" || n == "BG_B";
}

TEST_F(WindowShapes, EveryBackdropCoversTheWindowAndPanelsStayCentred) {
  for (const char* scene : {"Boot", "MainMenu", "LoadingScene", "SelectionScene", "Level", "Garage"}) {
    SCOPED_TRACE(scene);
    Load(scene);
    for (const Vec2 screen : kScreens) {
      SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y);
      Screen(screen);
      int backdrops = 0, panels = 0;
      Each([&](GameObject& o) {
        if (o.GetComponent<UIRect>() && IsBackdrop(o)) {
          ExpectCovers(o, screen);
          ++backdrops;
        }
        // A dialog's panel (every child with a sprite but its backdrop)
        // keeps its 9:16 place and size.
        if (o.parent() && o.parent()->GetComponent<Dialog>() && !IsBackdrop(o) && o.GetComponent<Image>()) {
          const UI::Rect r = UI::CanvasRect(o);
          EXPECT_NEAR(r.center.x, o.transform().localPosition().x, kEps) << o.path();
          EXPECT_NEAR(r.center.y, o.transform().localPosition().y, kEps) << o.path();
          EXPECT_NEAR(r.size.x, o.GetComponent<UIRect>()->size.x, kEps) << o.path();
          ++panels;
        }
      });
      EXPECT_GT(backdrops, 0);
      if (std::string(scene) == "Level") {
        EXPECT_GE(panels, 4) << "the four dialogs' panels";
      }
    }
  }
}

TEST_F(WindowShapes, TheHudHoldsToTheWindowsEdges) {
  Load("Level");
  // Which edges each HUD piece keeps its 9:16 distance to (l, r, b, t).
  const struct {
    const char* path;
    bool left, right, bottom, top;
  } pieces[] = {
      {"Canvas/GamePlayUI/CoinCounter", true, false, false, true},
      {"Canvas/GamePlayUI/PauseButton", false, true, false, true},
      {"Canvas/GamePlayUI/ScorePanel", false, false, false, true},
      {"Canvas/GamePlayUI/FlashTimer", false, false, true, false},
      {"Canvas/GamePlayUI/ShieldTimer", false, false, true, false},
  };
  for (const auto& p : pieces) {
    SCOPED_TRACE(p.path);
    GameObject* o = Find(p.path);
    ASSERT_NE(o, nullptr);
    Screen({540, 960});
    const Vec4 reference = Margins(*o, {540, 960});
    const Vec2 size = UI::CanvasRect(*o).size;
    for (const Vec2 screen : kScreens) {
      SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y);
      Screen(screen);
      const Vec4 m = Margins(*o, screen);
      if (p.left) {
        EXPECT_NEAR(m.x, reference.x, kEps);
      }
      if (p.right) {
        EXPECT_NEAR(m.y, reference.y, kEps);
      }
      if (p.bottom) {
        EXPECT_NEAR(m.z, reference.z, kEps);
      }
      if (p.top) {
        EXPECT_NEAR(m.w, reference.w, kEps);
      }
      // Centred along the axis it is not held on, at its size.
      if (!p.left && !p.right) {
        EXPECT_NEAR(m.x - m.y, reference.x - reference.y, kEps);
      }
      EXPECT_NEAR(UI::CanvasRect(*o).size.x, size.x, kEps);
      EXPECT_NEAR(UI::CanvasRect(*o).size.y, size.y, kEps);
    }
  }
}

}  // namespace
}  // namespace flume
