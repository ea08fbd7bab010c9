// The endless slide's spawner: template draw, placement after the newest
// patch, mirroring of template 3, rotation copy and the returned path.

#include <set>

#include "Fixtures.h"
#include "core/GameManagerScript.h"
#include "core/SlideScript.h"

namespace flume::testing::runcore {
namespace {

// nextPatchPos authored per template; template 3's has an x so that its
// mirroring would show if it were applied to the offset.
const Vec3 kNext[4] = {{0, 1, 40}, {2, 0.5f, 30}, {-1, 2, 25}, {4, -1, 35}};

class SpawnTest : public CoreTest {
 protected:
  GameManagerScript* gm = nullptr;
  GameObject* slide = nullptr;
  GameObject* firstPatch = nullptr;
  const Vec3 firstEuler{4, 30, 0};

  void SetUp() override {
    Build([&] {
      slide = Objects::Create("Slide");
      slide->transform().SetPosition(Vec3(5, -3, 7));
      slide->transform().SetEulerAngles(Vec3(0, 15, 0));
      firstPatch = MakePatch("First", Vec3(2, 5, 40), slide);
      firstPatch->transform().SetLocalPosition(Vec3(0, 0, 100));
      firstPatch->transform().SetLocalEulerAngles(firstEuler);
      // The spawner on its own: no start-up runs.
      GameObject* manager = Objects::Create("GameManager");
      manager->SetActive(false);
      gm = manager->AddComponent<GameManagerScript>();
      gm->slide = &slide->transform();
      for (int i = 0; i < 4; ++i) {
        const std::string name = "Patch" + std::to_string(i);
        const Vec3 next = kNext[i];
        gm->slidePatches.push_back(Template{name, [name, next] { return MakePatch(name, next); }});
      }
      gm->currentSlidePatch = &firstPatch->transform();
    });
  }

  static GameObject* MakePatch(const std::string& name, Vec3 next, GameObject* parent = nullptr) {
    GameObject* root = Objects::Create(name, parent);
    root->AddComponent<SlideScript>()->nextPatchPos = next;
    GameObject* track = Objects::Create("Track", root);
    StraightPath("Path", track, 30);
    return root;
  }
  static int TemplateOf(const GameObject* patch) { return patch->name().back() - '0'; }
};

TEST_F(SpawnTest, DrawNeverRepeatsThePreviousTemplate) {
  EXPECT_EQ(gm->prevPatchNum, 1);
  for (int prev = 0; prev < 4; ++prev) {
    SCOPED_TRACE(prev);
    gm->prevPatchNum = prev;
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) {
      const int index = gm->GetRandomNumber();
      EXPECT_NE(index, prev);
      EXPECT_GE(index, 0);
      EXPECT_LE(index, 3);
      seen.insert(index);
    }
    EXPECT_EQ(seen.size(), 3u);  // every other template comes up
    EXPECT_EQ(gm->prevPatchNum, prev);  // the draw leaves it to the spawn
  }
}

TEST_F(SpawnTest, FirstSpawnOfARunNeverUsesTemplateOne) {
  std::set<int> seen;
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    engine.random().Seed(seed);
    gm->prevPatchNum = 1;
    gm->currentSlidePatch = &firstPatch->transform();
    gm->SpawnSlide();
    const int used = TemplateOf(&gm->currentSlidePatch->gameObject());
    EXPECT_NE(used, 1) << "seed " << seed;
    seen.insert(used);
  }
  EXPECT_EQ(seen, (std::set<int>{0, 2, 3}));
}

TEST_F(SpawnTest, PlacesTheNewPatchAfterTheNewestOne) {
  GameObject* path = gm->SpawnSlide();
  GameObject* patch = &gm->currentSlidePatch->gameObject();
  ASSERT_NE(patch, firstPatch);
  EXPECT_EQ(patch->parent(), slide);
  EXPECT_TRUE(patch->activeInHierarchy());
  const Vec3 p = patch->transform().localPosition();
  EXPECT_NEAR(p.x, -2, 1e-4);
  EXPECT_NEAR(p.y, -5, 1e-4);
  EXPECT_NEAR(p.z, 140, 1e-4);
  // The returned path is the new patch's, found below its root.
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->parent()->parent(), patch);
  EXPECT_EQ(path->root(), slide);
  EXPECT_EQ(gm->prevPatchNum, TemplateOf(patch));
}

TEST_F(SpawnTest, ChainOfSpawnsFollowsTheContract) {
  Transform* newest = &firstPatch->transform();
  int prev = 1;
  std::set<int> used;
  for (int i = 0; i < 60; ++i) {
    SCOPED_TRACE(i);
    const Vec3 c = newest->localPosition();
    const Vec3 n = newest->gameObject().GetComponent<SlideScript>()->nextPatchPos;
    GameObject* path = gm->SpawnSlide();
    Transform& t = *gm->currentSlidePatch;
    GameObject* patch = &t.gameObject();
    const int index = TemplateOf(patch);
    used.insert(index);
    EXPECT_NE(index, prev);
    EXPECT_EQ(gm->prevPatchNum, index);
    // Offsets as authored, x and y subtracted, z added, never mirrored.
    EXPECT_NEAR(glm::length(t.localPosition() - Vec3(c.x - n.x, c.y - n.y, c.z + n.z)), 0, 1e-3);
    EXPECT_EQ(t.localScale(), index == 3 ? Vec3(-1, 1, 1) : Vec3(1));
    // Every patch carries the first patch's rotation; none accumulates.
    const Vec3 e = t.localEulerAngles();
    EXPECT_NEAR(e.x, firstEuler.x, 1e-3);
    EXPECT_NEAR(e.y, firstEuler.y, 1e-3);
    EXPECT_NEAR(std::min(e.z, 360 - e.z), 0, 1e-3);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->parent()->parent(), patch);
    EXPECT_NE(path->parent()->parent(), &newest->gameObject());
    newest = &t;
    prev = index;
    if (i % 10 == 0) Frame();  // populations run before the patches' first frame
  }
  EXPECT_EQ(used, (std::set<int>{0, 1, 2, 3}));
  EXPECT_EQ(slide->childCount(), 61u);
  EXPECT_EQ(Errors(), 0u);
}

TEST_F(SpawnTest, PatchWithoutAPathYieldsNone) {
  gm->slidePatches.assign(4, Template{"Bare", [] {
                                        GameObject* o = Objects::Create("Bare");
                                        o->AddComponent<SlideScript>();
                                        return o;
                                      }});
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(gm->SpawnSlide(), nullptr);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(gm->currentSlidePatch->gameObject().name(), "Bare");
}

}  // namespace
}  // namespace flume::testing::runcore
