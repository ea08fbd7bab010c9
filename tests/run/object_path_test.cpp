/*
 * Builds a small object tree in a live engine and checks how slash-separated patterns pick objects
 * from it: which paths match, how a lookup that wants a single object fails, and what a match
 * returns while an object is being destroyed. The fixture makes the tree afresh for each test.
 * Expected paths are compared as ordered lists, so the order of matches counts too.
 */
#include <gtest/gtest.h>

#include <functional>

#include "run/ObjectPath.h"
#include "platform/Engine.h"

namespace flume {
namespace {

class ObjectPathTest : public ::testing::Test {
 protected:
  // Constructed before SetUp runs, because Objects::Create is handed no engine and needs a current
  // one.
  Engine engine;
  void SetUp() override {
    // Canvas/Menu/Play, Canvas/Menu/Replay, Canvas/Pause/Panel/Play (inactive),
    // Other/Canvas/Menu/Play Button
    GameObject* canvas = Objects::Create("Canvas");
    GameObject* menu = Objects::Create("Menu", canvas);
    Objects::Create("Play", menu);
    Objects::Create("Replay", menu);
    GameObject* pause = Objects::Create("Pause", canvas);
    Objects::Create("Play", Objects::Create("Panel", pause));
    pause->SetActive(false);
    GameObject* other = Objects::Create("Other");
    Objects::Create("Play Button", Objects::Create("Menu", Objects::Create("Canvas", other)));
  }
  std::vector<std::string> Paths(std::string_view pattern) {
    std::vector<std::string> out;
    for (GameObject* o : MatchObjectPath(engine, pattern)) out.push_back(o->path());
    return out;
  }
};

TEST_F(ObjectPathTest, MatchesWholeNameSegmentsAsASuffix) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Paths("Replay"), V{"Canvas/Menu/Replay"});
  EXPECT_EQ(Paths("Menu/Play"), V{"Canvas/Menu/Play"});
  EXPECT_EQ(Paths("Play"), (V{"Canvas/Menu/Play", "Canvas/Pause/Panel/Play"}));  // inactive ones too
  // "lay" ends both Play and Replay, yet a segment has to equal a whole name.
  EXPECT_EQ(Paths("lay"), V{});
  EXPECT_EQ(Paths("enu/Play"), V{});
  EXPECT_EQ(Paths("Canvas/Menu/Play Button"), V{"Other/Canvas/Menu/Play Button"});
  EXPECT_EQ(Paths("Canvas/Menu"), (V{"Canvas/Menu", "Other/Canvas/Menu"}));
  EXPECT_EQ(Paths("/Canvas/Menu"), V{"Canvas/Menu"});  // anchored at a root
  EXPECT_EQ(Paths("/Menu/Play"), V{});
  // Doubled and trailing slashes add no segment; only a leading slash changes the meaning.
  EXPECT_EQ(Paths("Canvas//Menu/"), (V{"Canvas/Menu", "Other/Canvas/Menu"}));
}

TEST_F(ObjectPathTest, LookupWantsExactlyOne) {
  ObjectLookup one = FindObjectByPath(engine, "Pause/Panel/Play");
  ASSERT_NE(one.object, nullptr);
  EXPECT_EQ(one.object->path(), "Canvas/Pause/Panel/Play");
  EXPECT_EQ(one.error, "");

  ObjectLookup none = FindObjectByPath(engine, "Settings");
  EXPECT_EQ(none.object, nullptr);
  EXPECT_NE(none.error.find("no object matches \"Settings\""), std::string::npos) << none.error;

  ObjectLookup several = FindObjectByPath(engine, "Play");
  EXPECT_EQ(several.object, nullptr);
  EXPECT_NE(several.error.find("matches 2 objects: Canvas/Menu/Play, Canvas/Pause/Panel/Play"),
            std::string::npos)
      << several.error;

  // A lone slash names no segment, so the lookup finds nothing instead of falling back to a root.
  EXPECT_EQ(FindObjectByPath(engine, "/").object, nullptr);
}

// Runs a function in its Update.
struct UpdateProbe : Script {
  std::function<void()> fn;
  void Update() override { fn(); }
};

TEST_F(ObjectPathTest, ObjectsBeingDestroyedNoLongerMatch) {
  size_t before = 0, after = 0;
  auto* probe = Objects::Create("Probe")->AddComponent<UpdateProbe>();
  probe->fn = [&] {
    // Counted inside Update, while the destroyed object still awaits the end of the frame: two
    // Menus match before the call and only the one under Other after it.
    before = MatchObjectPath(engine, "Menu").size();
    Objects::Destroy(MatchObjectPath(engine, "/Canvas/Menu").front());  // takes effect at frame end
    after = MatchObjectPath(engine, "Menu").size();
    probe->fn = [] {};
  };
  engine.Frame(1.0f / 60);
  EXPECT_EQ(before, 2u);
  EXPECT_EQ(after, 1u);
}

}  // namespace
}  // namespace flume
