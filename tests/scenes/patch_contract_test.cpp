// Every patch template and the scene's first patch hold what the spawner,
// the population and the rider's trigger handling rely on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SlideScript.h"
#include "platform/Engine.h"
#include "platform/WaypointPath.h"
#include "scenes/Meshes.h"
#include "scenes/SlidePatches.h"

namespace flume {
namespace {

// Builds real patches in a fresh engine and walks their object trees by component, child order,
// name and tag. The parameterised fixture picks a design by index, Make turns it into a live
// object, and one long test measures that object against the design. Positions are compared in the
// patch root's own space, so the checks don't depend on where a patch stands. Four plain tests
// after it cover the set of designs, the power-ups, the splash's lifetime and the mesh cache.
bool Contains(const std::string& s, const char* w) { return s.find(w) != std::string::npos; }

// Null means either no collider or a solid one, so a single non-null check proves both that the
// collider exists and that it is a trigger.
const Collider* TriggerOn(const GameObject& o) {
  const Collider* c = o.GetComponent<Collider>();
  return c && c->isTrigger ? c : nullptr;
}

// The walk starts at the object itself, so root counts as its own descendant; a null object gives
// false.
bool IsDescendant(const GameObject* o, const GameObject* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

// Position of `o` in the patch root's space.
Vec3 InPatch(const GameObject& o, const GameObject& root) {
  // The fourth component of 1 makes the inverse matrix undo the root's translation as well as its
  // rotation and scale.
  return Vec3(glm::inverse(root.transform().localToWorld()) * Vec4(o.transform().position(), 1));
}

struct PatchCase {
  int templateIndex;  // -1: the scene's first patch
};
// Readable parameters in test names (the default prints raw bytes, padding included).
void PrintTo(const PatchCase& c, std::ostream* os) { *os << "template " << c.templateIndex; }

class PatchContractTest : public ::testing::TestWithParam<PatchCase> {
 protected:
  // gtest builds a new fixture for every case, so each patch gets its own engine, with a fixed
  // seed to keep runs repeatable.
  Engine engine{EngineConfig{.seed = 3}};

  const slide::PatchDesign& Design() const {
    const int i = GetParam().templateIndex;
    // The same index selects from PatchTemplates in Make, so the two lists must stay in the same
    // order or a patch is checked against another's design.
    return i < 0 ? slide::FirstPatchDesign() : slide::TemplateDesigns()[static_cast<size_t>(i)];
  }
  // Instantiates the template exactly as the spawner does (the first patch
  // is built by the scene builder).
  GameObject* Make() {
    const int i = GetParam().templateIndex;
    if (i >= 0) return Objects::Instantiate(slide::PatchTemplates()[static_cast<size_t>(i)]);
    engine.BeginBuild();
    GameObject* root = slide::BuildPatch(slide::FirstPatchDesign(), nullptr);
    engine.EndBuild();
    return root;
  }
};

TEST_P(PatchContractTest, HoldsWhatTheSlideNeeds) {
  GameObject* root = Make();
  ASSERT_NE(root, nullptr);
  EXPECT_FALSE(Contains(root->name(), "coin"));

  // SlideScript with its holders, power-ups and placement offset.
  auto* slide = root->GetComponent<SlideScript>();
  ASSERT_NE(slide, nullptr);
  // Both holders are dereferenced below, so a missing one has to stop the test here.
  ASSERT_TRUE(slide->coins);
  ASSERT_TRUE(slide->hurdles);
  EXPECT_TRUE(IsDescendant(&slide->coins->gameObject(), root));
  EXPECT_TRUE(IsDescendant(&slide->hurdles->gameObject(), root));
  EXPECT_EQ(slide->powerupsTemplates.size(), 3u);
  EXPECT_EQ(slide->lowIntensityHurdles, Design().lowIntensityHurdles);
  const Vec3 n = slide->nextPatchPos;
  EXPECT_GT(n.z, 40);
  EXPECT_GE(n.y, 0) << "the slide never climbs";
  if (GetParam().templateIndex == 3) {
    EXPECT_EQ(n.x, 0) << "the mirrored template must end straight ahead";
  }

  // The path: starts at the patch origin, passes the patch end at
  // (-n.x, -n.y, n.z) heading as it started, and runs on past the end.
  GameObject* path = FindWaypointPath(*root);
  ASSERT_NE(path, nullptr);
  ASSERT_GE(path->childCount(), 4u);
  const Vec3 first = InPatch(*path->child(0), *root);
  EXPECT_LT(glm::length(first), 1e-4f);
  const Vec3 startDir = glm::normalize(InPatch(*path->child(1), *root) - first);
  // nextPatchPos holds x and y with their signs flipped: a value of (2, 5, 60) puts the end at
  // (-2, -5, 60), which is why a y of zero or more means level or downhill.
  const Vec3 end(-n.x, -n.y, n.z);
  // The child count stands for "not found", which then fails the bound check below.
  size_t endIndex = path->childCount();
  for (size_t i = 0; i < path->childCount(); ++i)
    if (glm::length(InPatch(*path->child(i), *root) - end) < 1e-3f) endIndex = i;
  // At least two waypoints must follow the end: with 30 waypoints the end may be at index 27 at
  // most. This also makes reading the one after it valid.
  ASSERT_LT(endIndex + 2, path->childCount()) << "the path must pass the patch end and run on";
  const Vec3 endDir =
      glm::normalize(InPatch(*path->child(endIndex + 1), *root) - InPatch(*path->child(endIndex), *root));
  // A dot product of 0.9999 allows a heading change of about 0.8 degrees.
  EXPECT_GT(glm::dot(startDir, endDir), 0.9999f) << "the patch must end heading the way it started";
  const float pathEnd = InPatch(*path->child(path->childCount() - 1), *root).z;

  // Markers: exact names, trigger volumes, in riding order.
  auto marker = [&](const char* name) -> GameObject* {
    GameObject* m = root->FindChild(name);
    // A fatal assertion can't be used in a lambda that returns a value, so the failure is recorded
    // here and the null result stops the test after all three lookups.
    EXPECT_NE(m, nullptr) << name;
    if (m) {
      EXPECT_NE(TriggerOn(*m), nullptr) << name;
    }
    return m;
  };
  GameObject* spawn = marker("SlideSpawnCheck");
  GameObject* sw = marker("PathSwitchCheck");
  GameObject* destroy = marker("SlideDestroyCheck");
  ASSERT_TRUE(spawn && sw && destroy);
  // Trigger handling destroys this marker's direct parent to remove the patch, so nesting the
  // marker deeper would remove only part of it.
  EXPECT_EQ(destroy->parent(), root);
  const float zSpawn = InPatch(*spawn, *root).z, zSwitch = InPatch(*sw, *root).z,
              zDestroy = InPatch(*destroy, *root).z;
  EXPECT_LT(zSpawn, zSwitch);
  EXPECT_NEAR(zSwitch, n.z, 1e-3f) << "the switch sits where the next patch's path begins";
  EXPECT_GT(zDestroy, zSwitch);
  EXPECT_LT(zDestroy, pathEnd);
  // The spawn marker lies past the previous patch's destroy marker (which
  // sits kDestroyPastEnd into this patch), so one patch is gone before the
  // next is laid.
  EXPECT_GT(zSpawn, slide::kDestroyPastEnd);

  // Coin groups: three rows of coins (one per lane) and an activator ahead.
  GameObject* coins = &slide->coins->gameObject();
  ASSERT_GE(coins->childCount(), 3u);
  for (GameObject* group : coins->children()) {
    ASSERT_GE(group->childCount(), 4u) << group->name();
    // The activator is found by position, as the last child, while the rows are children 0 to 2;
    // hence the minimum of four.
    GameObject* activator = group->child(group->childCount() - 1);
    EXPECT_TRUE(Contains(activator->tag(), "Coin Activator"));
    EXPECT_NE(TriggerOn(*activator), nullptr);
    const float zActivator = InPatch(*activator, *root).z;
    for (size_t r = 0; r < 3; ++r) {
      GameObject* row = group->child(r);
      ASSERT_GE(row->childCount(), 1u);
      for (GameObject* coin : row->children()) {
        EXPECT_TRUE(Contains(coin->name(), "coin"));
        EXPECT_NE(TriggerOn(*coin), nullptr);
        // The gap is strict: with an activator at z 20, a coin at 22.5 passes and one at 22 fails.
        EXPECT_GT(InPatch(*coin, *root).z, zActivator + 2) << "coins must come after their activator";
      }
    }
  }

  // Hurdle slots: three lanes, left to right, each with 2 or 3 inactive variants.
  GameObject* hurdles = &slide->hurdles->gameObject();
  ASSERT_GE(hurdles->childCount(), 3u);
  // A negative value marks that no slot has been measured yet, so the first has no gap to check.
  float prevZ = -1;
  for (GameObject* slot : hurdles->children()) {
    ASSERT_EQ(slot->childCount(), 3u) << slot->name();
    const float z = InPatch(*slot, *root).z;
    if (prevZ >= 0) {
      // Both limits are inclusive, and slots must be stored in riding order: z 20 then 32 gives 12
      // and passes, while the reverse order gives -12 and fails.
      EXPECT_GE(z - prevZ, 10) << "slots too close for a fair reaction";
      EXPECT_LE(z - prevZ, 18);
    }
    prevZ = z;
    EXPECT_LT(slot->child(0)->transform().localPosition().x, slot->child(1)->transform().localPosition().x);
    EXPECT_LT(slot->child(1)->transform().localPosition().x, slot->child(2)->transform().localPosition().x);
    for (GameObject* lane : slot->children()) {
      EXPECT_FALSE(Contains(lane->name(), "Active"));
      EXPECT_GE(lane->childCount(), 2u);
      EXPECT_LE(lane->childCount(), 3u);
      for (GameObject* v : lane->children()) {
        // activeSelf reads the variant's own flag, so an inactive parent can't hide a variant left
        // switched on.
        EXPECT_FALSE(v->activeSelf()) << v->name();
        EXPECT_EQ(v->tag(), "Hurdle");
        EXPECT_NE(TriggerOn(*v), nullptr) << v->name();
        EXPECT_FALSE(v->HasComponent<Rigidbody>());
        EXPECT_FALSE(Contains(v->name(), "coin"));
        EXPECT_EQ(v->parent(), lane);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Templates, PatchContractTest,
                         ::testing::Values(PatchCase{0}, PatchCase{1}, PatchCase{2}, PatchCase{3},
                                           PatchCase{-1}),
                         [](const auto& info) {
                           // gtest test names may not contain a minus sign, so index -1 needs a
                           // name of its own.
                           return info.param.templateIndex < 0
                                      ? std::string("FirstPatch")
                                      : "Template" + std::to_string(info.param.templateIndex);
                         });

TEST(PatchSet, AtLeastOneSparseTemplateAndDistinctShapes) {
  const auto& designs = slide::TemplateDesigns();
  ASSERT_EQ(designs.size(), 4u);
  int sparse = 0;
  for (size_t i = 0; i < designs.size(); ++i) {
    sparse += designs[i].lowIntensityHurdles ? 1 : 0;
    // Starting j below i compares each pair once, six pairs for four designs, and never a design
    // with itself.
    for (size_t j = 0; j < i; ++j)
      EXPECT_GT(glm::length(slide::NextPatchPos(designs[i]) - slide::NextPatchPos(designs[j])), 0.4f)
          << "templates " << j << " and " << i << " have the same shape";
  }
  EXPECT_GE(sparse, 1);
}

TEST(PowerupTemplates, EachIsAPickUpWithItsSound) {
  Engine engine;
  // These words are matched by index, so they must follow the order of PowerupTemplates; the size
  // check below keeps the index within the array.
  const char* words[] = {"Flash", "Magnet", "Shield"};
  const auto templates = slide::PowerupTemplates();
  ASSERT_EQ(templates.size(), 3u);
  for (size_t i = 0; i < templates.size(); ++i) {
    GameObject* p = Objects::Instantiate(templates[i]);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(Contains(p->name(), words[i]));
    EXPECT_FALSE(Contains(p->name(), "coin"));
    EXPECT_EQ(p->tag(), "Powerup");
    EXPECT_NE(TriggerOn(*p), nullptr);
    auto* sound = p->GetComponent<AudioSource>();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->clip, "powerup");
  }
}

TEST(WaterSplash, RemovesItselfSoSplashesDoNotPileUp) {
  Engine engine;
  const size_t before = engine.liveObjectCount();
  for (int i = 0; i < 5; ++i) Objects::Instantiate(slide::WaterSplashTemplate());
  // Without this check the test would also pass if the splashes had never been created.
  EXPECT_GT(engine.liveObjectCount(), before);
  // 70 frames of 1/60 s give about 1.17 s of game time for all five splashes to go.
  for (int f = 0; f < 70; ++f) engine.Frame(1.0f / 60);
  EXPECT_EQ(engine.liveObjectCount(), before);
}

TEST(MeshCache, SpawningBuildsNoMesh) {
  Engine engine;
  slide::WarmMeshes();
  // The size must be read after warming, since it is the baseline that everything spawned below
  // may not change.
  const size_t warmed = meshes::CacheSize();
  for (const Template& t : slide::PatchTemplates()) Objects::Instantiate(t);
  for (const Template& t : slide::PowerupTemplates()) Objects::Instantiate(t);
  Objects::Instantiate(slide::WaterSplashTemplate());
  engine.BeginBuild();
  slide::BuildPatch(slide::FirstPatchDesign());
  engine.EndBuild();
  EXPECT_EQ(meshes::CacheSize(), warmed);
  // Two instances of one template share their meshes.
  GameObject* a = Objects::Instantiate(slide::PatchTemplates()[1]);
  GameObject* b = Objects::Instantiate(slide::PatchTemplates()[1]);
  EXPECT_EQ(a->FindChild("Track/Shell")->GetComponent<MeshRenderer>()->mesh,
            b->FindChild("Track/Shell")->GetComponent<MeshRenderer>()->mesh);
}

}  // namespace
}  // namespace flume
