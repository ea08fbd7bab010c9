// The autopilot's view of the slide keeps what it found of the patches
// between frames: after every kind of change to the scene it must still see
// what a view looking for the first time sees.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "run/SlideView.h"

namespace flume {
namespace {

// Builds a small slide that the tests then alter piece by piece. Tags and the name of the hurdles'
// holder matter, not just positions: retagging a hurdle or renaming the holder must change the
// view.
class SlideViewTest : public ::testing::Test {
 protected:
  Engine engine{EngineConfig{.seed = 1}};
  GameObject* rider = nullptr;
  GameObject* slide = nullptr;

  void SetUp() override {
    rider = engine.CreateObject("Rider", nullptr);
    rider->SetTag("Player");
    engine.CreateObject("Character", rider);
    slide = engine.CreateObject("Slide", nullptr);
    Patch("P0", 0);
    Patch("P1", 30);
  }

  GameObject* Tagged(const std::string& name, const char* tag, GameObject* parent) {
    GameObject* o = engine.CreateObject(name, parent);
    o->SetTag(tag);
    return o;
  }

  // Three slots 8 apart; in slot k a hurdle shown in lane k % 3 and a hidden
  // one in every lane; a power-up in lane 2 of the first slot.
  GameObject* Patch(const std::string& name, float z) {
    GameObject* patch = engine.CreateObject(name, slide);
    // The slots lie at 5, 13 and 21 within a patch, so P0 at 0 and P1 at 30 give slots at 5, 13,
    // 21, 35, 43 and 51.
    patch->transform().SetPosition(Vec3(0, 0, z));
    GameObject* hurdles = engine.CreateObject("Hurdles", patch);
    for (int k = 0; k < 3; ++k) {
      GameObject* slot = engine.CreateObject("Slot " + std::to_string(k), hurdles);
      slot->transform().SetLocalPosition(Vec3(0, 0, 5 + 8 * static_cast<float>(k)));
      for (int l = 0; l < 3; ++l) {
        GameObject* lane = engine.CreateObject("Lane " + std::to_string(l), slot);
        // Lanes 0, 1 and 2 lie at x = -1.2, 0 and 1.2.
        lane->transform().SetLocalPosition(Vec3(1.2f * static_cast<float>(l - 1), 0, 0));
        // The hidden hurdle gives a test something to switch on in a lane that looks free.
        Tagged("Hidden", "Hurdle", lane)->SetActive(false);
        Tagged("Shown", "Hurdle", lane)->SetActive(l == k % 3);
        if (k == 0 && l == 2) Tagged("Bonus", "Powerup", lane);
      }
    }
    return patch;
  }

  GameObject* At(const std::string& path) { return slide->FindChild(path); }

  // Turns the view into text so that two views can be compared at once. In each lane a letter is
  // the first one of the hurdle's name, "?" a blocked lane with no hurdle object, "." a free one,
  // and "+" marks a power-up. The first slot of a fresh patch thus reads "S..+".
  static std::string Describe(SlideView& view) {
    if (!view.Look()) return "nothing";
    std::ostringstream out;
    for (const SlotSight& s : view.slots()) {
      out << s.object->path() << " @" << s.slot.ahead << ":";
      for (int l = 0; l < kLaneCount; ++l)
        out << (s.hurdle[l] ? s.hurdle[l]->name()[0] : s.slot.blocked[l] ? '?' : '.')
            << (s.slot.powerup[l] ? "+" : "");
      out << "\n";
    }
    return out.str();
  }
};

TEST_F(SlideViewTest, KeptViewSeesEveryChangeAsAFreshLookDoes) {
  // The rows run in order on one scene and build on each other: the knocked-away hurdle is put
  // back by the next row, and the sign must exist before it can be moved. Reordering them can
  // leave a path that finds nothing.
  const struct {
    const char* name;
    std::function<void()> change;
    // False drops only the demand for a difference; the kept view must agree with a fresh one
    // either way.
    bool shows = true;  // the view differs from before
  } cases[] = {
      {"a hurdle hidden", [&] { At("P0/Hurdles/Slot 1/Lane 1/Shown")->SetActive(false); }},
      {"another one shown", [&] { At("P0/Hurdles/Slot 1/Lane 0/Hidden")->SetActive(true); }},
      {"a hurdle knocked away",
       [&] { At("P0/Hurdles/Slot 2/Lane 2/Shown")->transform().SetLocalPosition(Vec3(0, 3, 0)); }},
      {"and back in its lane",
       [&] { At("P0/Hurdles/Slot 2/Lane 2/Shown")->transform().SetLocalPosition(Vec3(0)); }},
      {"a hurdle retagged", [&] { At("P1/Hurdles/Slot 0/Lane 0/Shown")->SetTag("Scenery"); }},
      {"the power-up taken", [&] { engine.RequestDestroy(At("P0/Hurdles/Slot 0/Lane 2/Bonus"), 0); }},
      {"a power-up put in a lane", [&] { Tagged("Bonus", "Powerup", At("P1/Hurdles/Slot 2/Lane 1")); }},
      {"a hurdle moved to another lane",
       [&] { At("P1/Hurdles/Slot 1/Lane 1/Shown")->SetParent(At("P1/Hurdles/Slot 1/Lane 2"), false); }},
      {"a sign put after a slot's lanes", [&] { engine.CreateObject("Sign", At("P1/Hurdles/Slot 2")); }, false},
      {"and moved before them", [&] { At("P1/Hurdles/Slot 2/Sign")->SetSiblingIndex(0); }},
      {"a slot hidden", [&] { At("P1/Hurdles/Slot 0")->SetActive(false); }},
      {"the holder renamed", [&] { At("P0/Hurdles")->SetName("Stored"); }},
      {"a new patch laid", [&] { Patch("P2", 60); }},
      {"a patch dropped", [&] { engine.RequestDestroy(At("P1"), 0); }},
      {"the rider rides on", [&] { rider->transform().SetPosition(Vec3(0, 0, 70)); }},
  };
  SlideView kept;
  std::string before = Describe(kept);
  // Two views that both see nothing would agree throughout and prove nothing.
  ASSERT_NE(before, "nothing");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No engine frame runs between the change and the look, so the kept view has to notice the
    // change by itself.
    c.change();
    const std::string now = Describe(kept);
    // Made anew for each row, so it cannot hold anything from an earlier look.
    SlideView fresh;
    EXPECT_EQ(now, Describe(fresh));
    if (c.shows) {
      EXPECT_NE(now, before) << "the change shows";
    }
    // Each row is compared with the row before it, not with the untouched scene.
    before = now;
  }
}

}  // namespace
}  // namespace flume
