// The canvas on screens of every shape from 9:21 to 21:9: it grows along the
// longer side, and anchored elements follow the window's edges while the rest
// keeps its 9:16 place. The pointer's hit test and the draw list agree.

#include <gtest/gtest.h>

#include <map>

#include "EngineFixture.h"
#include "platform/DrawList.h"

using namespace flume;
using flume::testing::EngineTest;

namespace {

// 9:21 to 21:9, with the reference shape among them.
const Vec2 kScreens[] = {{400, 900}, {540, 960}, {1080, 1920}, {1280, 720}, {1920, 1080}, {2100, 900}};

constexpr float kEps = 0.01f;

class Anchoring : public EngineTest {
 protected:
  GameObject* canvas = nullptr;
  GameObject* dialog = nullptr;
  GameObject* backdrop = nullptr;
  GameObject* panel = nullptr;
  GameObject* picture = nullptr;
  GameObject* hud = nullptr;
  std::map<std::string, GameObject*> corners;

  // An element with an image of its own name, so its draw is easy to find.
  GameObject* Element(const std::string& name, GameObject* parent, Vec2 centre, Vec2 size) {
    GameObject* o = Objects::Create(name, parent);
    o->transform().SetLocalPosition({centre, 0});
    o->AddComponent<UIRect>()->size = size;
    o->AddComponent<Image>()->sprite = name;
    return o;
  }

  void SetUp() override {
    Build([&] {
      canvas = Objects::Create("Canvas");
      canvas->AddComponent<Canvas>();
      // A picture behind everything: covers the window, keeping its shape.
      picture = Element("Picture", canvas, {0, 0}, {1320, 2180});
      picture->GetComponent<UIRect>()->Cover();
      // A HUD layer that stretches, with a button held to each corner 10 units in.
      hud = Objects::Create("Hud", canvas);
      hud->AddComponent<UIRect>()->Stretch().size = {1080, 1920};
      const struct {
        const char* name;
        Vec2 at;
      } kCorners[] = {{"TopLeft", UI::kTopLeft},
                      {"TopRight", UI::kTopRight},
                      {"BottomLeft", UI::kBottomLeft},
                      {"BottomRight", UI::kBottomRight}};
      for (const auto& c : kCorners) {
        const Vec2 sign = c.at * 2.0f - 1.0f;
        GameObject* b = Element(c.name, hud, sign * Vec2(480, 900), {100, 100});
        b->GetComponent<UIRect>()->AnchorTo(c.at);
        b->AddComponent<Button>();
        corners[c.name] = b;
      }
      // A dialog: a stretched root and backdrop, a centred panel.
      dialog = Objects::Create("Dialog", canvas);
      dialog->AddComponent<UIRect>()->Stretch().size = {1080, 1920};
      backdrop = Element("Backdrop", dialog, {0, 0}, {1080, 1920});
      backdrop->GetComponent<UIRect>()->Stretch();
      panel = Element("Panel", dialog, {0, 40}, {860, 1180});
    });
  }

  void Screen(Vec2 size) {
    InputFrame in;
    in.screenSize = size;
    engine.SetInput(in);
  }
};

TEST_F(Anchoring, TheCanvasGrowsAlongTheScreensLongerSide) {
  const struct {
    Vec2 screen, extent;
  } cases[] = {
      {{540, 960}, {1080, 1920}},    {{1080, 1920}, {1080, 1920}}, {{400, 900}, {1080, 2430}},
      {{1920, 1080}, {3413.33f, 1920}}, {{2100, 900}, {4480, 1920}}, {{0, 0}, {1080, 1920}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.screen.x << "x" << c.screen.y);
    const Vec2 e = UI::CanvasExtent(c.screen);
    EXPECT_NEAR(e.x, c.extent.x, 0.01f);
    EXPECT_NEAR(e.y, c.extent.y, 0.01f);
  }
}

TEST_F(Anchoring, BackdropsCoverTheWindowCornersHoldDialogsStayCentred) {
  for (const Vec2 screen : kScreens) {
    SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y);
    Screen(screen);
    const Vec2 half = UI::CanvasExtent(screen) * 0.5f;

    const UI::Rect back = UI::CanvasRect(*backdrop);
    EXPECT_NEAR(back.center.x, 0, kEps);
    EXPECT_NEAR(back.center.y, 0, kEps);
    EXPECT_NEAR(back.size.x, 2 * half.x, kEps);
    EXPECT_NEAR(back.size.y, 2 * half.y, kEps);

    const UI::Rect p = UI::CanvasRect(*panel);
    EXPECT_NEAR(p.center.x, 0, kEps);
    EXPECT_NEAR(p.center.y, 40, kEps);
    EXPECT_NEAR(p.size.x, 860, kEps);
    EXPECT_NEAR(p.size.y, 1180, kEps);

    // Each corner button stays 10 units in from its two edges, at its size.
    for (const auto& [name, o] : corners) {
      SCOPED_TRACE(name);
      const UI::Rect r = UI::CanvasRect(*o);
      EXPECT_NEAR(r.size.x, 100, kEps);
      EXPECT_NEAR(r.size.y, 100, kEps);
      EXPECT_NEAR(half.x - std::abs(r.center.x) - 50, 10, kEps);
      EXPECT_NEAR(half.y - std::abs(r.center.y) - 50, 10, kEps);
      // The pointer finds it there: a tap 40 canvas units in from the window's corner.
      const Vec2 sign(r.center.x > 0 ? 1 : -1, r.center.y > 0 ? 1 : -1);
      const float fit = std::min(screen.x / kCanvasWidth, screen.y / kCanvasHeight);
      const Vec2 tap = screen * 0.5f + sign * (screen * 0.5f - Vec2(40 * fit));
      // The dialog's backdrop takes every tap while it is up.
      dialog->SetActive(false);
      EXPECT_EQ(UI::HitTest(UI::ScreenToCanvas(tap, screen)), o->GetComponent<Button>());
      dialog->SetActive(true);
    }

    // The picture covers the window and keeps its shape.
    const UI::Rect pic = UI::CanvasRect(*picture);
    EXPECT_GE(pic.size.x + kEps, 2 * half.x);
    EXPECT_GE(pic.size.y + kEps, 2 * half.y);
    EXPECT_NEAR(pic.size.x / pic.size.y, 1320.0f / 2180.0f, 1e-4f);
  }
}

TEST_F(Anchoring, TheReferenceShapeKeepsTheLayoutAsBuilt) {
  Screen({540, 960});
  for (const auto& [name, o] : corners) {
    const UI::Rect r = UI::CanvasRect(*o);
    EXPECT_EQ(r.center, Vec2(o->transform().localPosition()));
    EXPECT_EQ(r.size, Vec2(100, 100));
  }
  EXPECT_EQ(UI::CanvasRect(*picture).size, Vec2(1320, 2180));
}

TEST_F(Anchoring, ScaledParentsAndNestedAnchorsCompose) {
  // A corner button inside a layer scaled by a half (a dialog popping in)
  // keeps its distance to the layer's corner in the layer's own units.
  GameObject* layer = nullptr;
  GameObject* inner = nullptr;
  Build([&] {
    layer = Objects::Create("Layer", canvas);
    layer->AddComponent<UIRect>()->Stretch().size = {1080, 1920};
    layer->transform().SetLocalScale({0.5f, 0.5f, 1});
    inner = Element("Inner", layer, {490, 910}, {100, 100});
    inner->GetComponent<UIRect>()->AnchorTo(UI::kTopRight);
  });
  Screen({1920, 1080});
  const Vec2 half = UI::CanvasExtent({1920, 1080}) * 0.5f;
  const UI::Rect r = UI::CanvasRect(*inner);
  EXPECT_NEAR(r.size.x, 50, kEps);
  EXPECT_NEAR(r.center.x, 0.5f * (half.x - 50), kEps);
  EXPECT_NEAR(r.center.y, 0.5f * (half.y - 50), kEps);
  // A stretched layer so scaled is a scaled copy of the whole window's layout.
  EXPECT_NEAR(UI::CanvasRect(*layer).size.x, half.x, kEps);
}

// The draw list places every picture where the hit test lays it out.
TEST_F(Anchoring, TheDrawListDrawsWhatTheLayoutSays) {
  DrawListBuilder builder;
  for (const Vec2 screen : kScreens) {
    SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y);
    Screen(screen);
    const DrawList& list = builder.Build(engine, static_cast<int>(screen.x), static_cast<int>(screen.y));
    int checked = 0;
    for (const UiItem& item : list.ui) {
      GameObject* o = Objects::Find(*item.sprite);
      ASSERT_NE(o, nullptr) << *item.sprite;
      const UI::Rect r = UI::CanvasRect(*o);
      const glm::vec3 lo = item.transform * glm::vec3(-item.size * 0.5f, 1);
      const glm::vec3 hi = item.transform * glm::vec3(item.size * 0.5f, 1);
      EXPECT_NEAR(lo.x, r.center.x - r.size.x * 0.5f, kEps) << *item.sprite;
      EXPECT_NEAR(lo.y, r.center.y - r.size.y * 0.5f, kEps) << *item.sprite;
      EXPECT_NEAR(hi.x, r.center.x + r.size.x * 0.5f, kEps) << *item.sprite;
      EXPECT_NEAR(hi.y, r.center.y + r.size.y * 0.5f, kEps) << *item.sprite;
      ++checked;
    }
    EXPECT_EQ(checked, 7);  // the four corners, the backdrop, the panel and the picture
  }
}

}  // namespace
