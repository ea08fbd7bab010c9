/*
 * Checks canvas layout, hit testing and button events on a live engine. Each test starts from a
 * canvas built in SetUp and hangs buttons from it with MakeButton. The layout and hit tests query
 * UI directly in canvas units, with the origin at the centre, while the event test feeds screen
 * pixels through Touch and the frame loop.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"

using namespace flume;
using flume::testing::EngineTest;

namespace {
class UiTest : public EngineTest {
 protected:
  GameObject* canvas = nullptr;
  GameObject* MakeButton(const std::string& name, GameObject* parent, Vec2 centre, Vec2 size) {
    GameObject* b = Objects::Create(name, parent);
    b->transform().SetLocalPosition({centre, 0});
    b->AddComponent<UIRect>()->size = size;
    b->AddComponent<Image>()->sprite = "button";
    b->AddComponent<Button>();
    return b;
  }
  void SetUp() override {
    Build([&] {
      canvas = Objects::Create("Canvas");
      canvas->AddComponent<Canvas>();
    });
  }
  // Runs one whole frame per call, so a tap takes two calls: Began, then Ended.
  void Touch(TouchPhase phase, Vec2 screen) {
    InputFrame in;
    in.screenSize = {540, 960};
    in.touches.push_back({0, screen, phase});
    engine.SetInput(in);
    engine.Frame(kDt);
  }
};
}  // namespace

TEST_F(UiTest, CanvasRectsComposeParentsAndScale) {
  GameObject* panel = Objects::Create("Panel", canvas);
  panel->transform().SetLocalPosition({100, 200, 0});
  panel->transform().SetLocalScale({0.5f, 0.5f, 1});
  GameObject* b = MakeButton("B", panel, {40, 0}, {200, 100});
  // The panel's scale shrinks the child's offset as well as its size: x is 100 + 0.5 * 40 = 120,
  // and 200 x 100 becomes 100 x 50.
  UI::Rect r = UI::CanvasRect(*b);
  EXPECT_EQ(r.center, Vec2(120, 200));
  EXPECT_EQ(r.size, Vec2(100, 50));
  // Screen centre maps to the canvas centre; the canvas fits the screen.
  EXPECT_EQ(UI::ScreenToCanvas({270, 480}, {540, 960}), Vec2(0, 0));
  // Two canvas units per pixel: (540 - 270) * 2 = 540 and (960 - 480) * 2 = 960.
  EXPECT_EQ(UI::ScreenToCanvas({540, 960}, {540, 960}), Vec2(540, 960));
}

TEST_F(UiTest, TheTopmostActiveButtonGetsThePointer) {
  GameObject* under = MakeButton("Under", canvas, {0, 0}, {400, 400});
  GameObject* over = MakeButton("Over", canvas, {0, 0}, {200, 200});
  // Both buttons cover the origin, and the later sibling wins. At x = 150 only the wider one is
  // hit, since their half widths are 100 and 200.
  EXPECT_EQ(UI::HitTest({0, 0}), over->GetComponent<Button>());
  EXPECT_EQ(UI::HitTest({150, 0}), under->GetComponent<Button>());
  over->SetActive(false);
  EXPECT_EQ(UI::HitTest({0, 0}), under->GetComponent<Button>());
  EXPECT_EQ(UI::HitTest({500, 0}), nullptr);
  // A panel image on top blocks what lies below it.
  GameObject* panel = Objects::Create("Panel", canvas);
  panel->AddComponent<UIRect>()->size = {1080, 1920};
  panel->AddComponent<Image>();
  EXPECT_EQ(UI::HitTest({0, 0}), nullptr);
}

TEST_F(UiTest, PressReleaseAndClickFollowTheFinger) {
  GameObject* b = MakeButton("B", canvas, {0, 0}, {200, 200});
  std::vector<std::string> got;
  auto* btn = b->GetComponent<Button>();
  btn->AddPressHandler([&] { got.push_back("press"); });
  btn->AddReleaseHandler([&] { got.push_back("release"); });
  btn->AddClickHandler([&] { got.push_back("click"); });
  Touch(TouchPhase::Began, {270, 480});
  Touch(TouchPhase::Ended, {270, 480});
  EXPECT_EQ(got, (std::vector<std::string>{"press", "release", "click"}));
  got.clear();
  Touch(TouchPhase::Began, {270, 480});
  // This maps to (-520, -940) on the canvas, far outside the button's 100-unit half size, yet the
  // release still reaches the pressed button.
  Touch(TouchPhase::Ended, {10, 10});  // lifted elsewhere: no click
  EXPECT_EQ(got, (std::vector<std::string>{"press", "release"}));
}
