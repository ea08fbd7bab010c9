/*
 * Runs the population step of slide patches through the engine and inspects the resulting object
 * trees: coin rows, hurdles per lane and power-ups. A patch populates in the first frame after it
 * is built, so layout, seed, scene clock and transforms must be set before that frame. Placement
 * is random, so the tests check rules that hold for every draw and use enough patches or seeds for
 * the varied outcomes to turn up. The script's lane draw is also called directly, without a frame.
 */
#include <gtest/gtest.h>

#include <set>

#include "HazardFixtures.h"

using namespace flume;
using namespace flume::testing;

namespace {

class Population : public EngineTest {
 protected:
  // Builds `count` patches and runs the frame in which they populate, with
  // the scene clock at `sceneTime` seconds.
  std::vector<Patch> Populate(const PatchLayout& l, int count = 1, double sceneTime = 0,
                              GameObject* parent = nullptr) {
    engine.time().timeSinceLevelLoad = sceneTime;
    std::vector<Patch> out;
    for (int i = 0; i < count; ++i) out.push_back(BuildPatch(l, parent));
    // One frame populates the whole batch, so every patch in it sees the same scene clock.
    engine.Frame(kDt);
    return out;
  }
};

TEST_F(Population, CoinRowsStartHiddenAndActivatorNamesTheRow) {
  PatchLayout l;
  l.coinGroups = 6;
  l.coinRows = 4;  // a fourth row is hidden and can never be revealed
  std::set<std::string> names;
  for (const Patch& p : Populate(l, 20)) {
    for (GameObject* group : p.coins->children()) {
      // Four rows plus the activator, which comes last, at child index 4.
      ASSERT_EQ(group->childCount(), 5u);
      for (size_t r = 0; r < 4; ++r) EXPECT_FALSE(group->child(r)->activeSelf()) << group->name();
      GameObject* act = group->child(4);
      EXPECT_TRUE(act->activeSelf());
      EXPECT_EQ(act->tag(), "Coin Activator");
      // The name is the row number as text. It stays within 0 to 2 even with four rows.
      EXPECT_TRUE(act->name() == "0" || act->name() == "1" || act->name() == "2") << act->name();
      names.insert(act->name());
    }
  }
  // 20 patches of 6 groups give 120 draws, plenty for three names.
  EXPECT_EQ(names.size(), 3u) << "every row index gets drawn";
}

// The minimum and maximum bind each slot on its own, while expectTwoSomewhere is judged once over
// all slots of the case.
struct DensityCase {
  const char* label;
  double sceneTime;
  bool lowIntensity;
  size_t minPerSlot, maxPerSlot;
  bool expectTwoSomewhere;
};
// Readable parameters in test names (the default prints raw bytes, padding included).
void PrintTo(const DensityCase& c, std::ostream* os) { *os << c.label; }

class HurdleDensity : public Population, public ::testing::WithParamInterface<DensityCase> {};

TEST_P(HurdleDensity, HurdlesPerSlotStayWithinTheDraw) {
  const DensityCase& c = GetParam();
  PatchLayout l;
  l.slots = 8;
  l.variants = 3;
  l.lowIntensity = c.lowIntensity;
  bool sawTwo = false;
  // Five seeds of 10 patches with 8 slots give 400 slots per case, and seeding before each batch
  // keeps them repeatable.
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
    engine.random().Seed(seed);
    for (const Patch& p : Populate(l, 10, c.sceneTime)) {
      for (size_t k = 0; k < p.hurdles->childCount(); ++k) {
        size_t inSlot = 0;
        for (int lane = 0; lane < 3; ++lane) {
          GameObject* L = p.Lane(k, lane);
          size_t active = 0;
          for (GameObject* v : L->children()) {
            if (v->activeSelf()) {
              ++active;
              EXPECT_EQ(v->transform().localScale(), Vec3(1.3f));
            } else {
              EXPECT_EQ(v->transform().localScale(), Vec3(1));
            }
          }
          EXPECT_LE(active, 1u) << "one hurdle per lane";
          // The lane's name must agree with its contents in both directions: a marked lane without
          // a hurdle fails just like an unmarked lane with one.
          const bool marked = L->name().find("Active") != std::string::npos;
          EXPECT_EQ(marked, active == 1) << L->name();
          if (active == 1) {
            EXPECT_EQ(L->name(), "Lane" + std::to_string(lane) + " Active");
          }
          inSlot += active;
        }
        EXPECT_GE(inSlot, c.minPerSlot) << c.label;
        EXPECT_LE(inSlot, c.maxPerSlot) << c.label;
        sawTwo = sawTwo || inSlot == 2;
      }
    }
  }
  // An exact match, so the early cases fail if a pair appears and the late ones fail if none does.
  EXPECT_EQ(sawTwo, c.expectTwoSomewhere) << c.label;
}

// Test names allow no spaces or punctuation, so the labels can't serve. The two flags build four
// distinct names instead, such as SparseAfter30s for a sparse draw at 31 s.
INSTANTIATE_TEST_SUITE_P(
    Cases, HurdleDensity,
    ::testing::Values(DensityCase{"early, full draw: one per slot", 0, false, 1, 1, false},
                      DensityCase{"after 30 s, full draw", 31, false, 1, 2, true},
                      DensityCase{"early, sparse draw", 0, true, 0, 1, false},
                      DensityCase{"after 30 s, sparse draw", 31, true, 0, 2, true}),
    [](const auto& info) { return std::string(info.param.lowIntensity ? "Sparse" : "Full") +
                                  (info.param.sceneTime > 30 ? "After30s" : "Early"); });

TEST_F(Population, ConsecutiveHurdlesNeverShareALane) {
  PatchLayout l;
  l.slots = 40;
  for (const Patch& p : Populate(l, 5)) {
    // No lane is -1, so the first slot of each patch passes; the rule is checked within a patch,
    // not from one patch to the next.
    int prev = -1;
    for (size_t k = 0; k < p.hurdles->childCount(); ++k) {
      auto lanes = ActiveLanes(p, k);
      // Must stop the test here, because lanes[0] is read next.
      ASSERT_EQ(lanes.size(), 1u);
      EXPECT_NE(lanes[0], prev) << "slot " << k;
      prev = lanes[0];
    }
    EXPECT_EQ(p.script->prevHurdleIndex, prev);
  }
}

TEST_F(Population, HurdleIndexAvoidsThePreviousLane) {
  Patch p = BuildPatch(PatchLayout{});
  for (bool sparse : {false, true})
    for (int prev : {0, 1, 2}) {
      p.script->lowIntensityHurdles = sparse;
      p.script->prevHurdleIndex = prev;
      std::set<int> seen;
      // prevHurdleIndex is set once for all 300 draws, so the draw itself must not change it;
      // otherwise prev could come up later. With prev 0 the full draw gives {1, 2} and the sparse
      // one {1, 2, 3}, where 3 lies past the last lane.
      for (int i = 0; i < 300; ++i) seen.insert(p.script->GetHurdleIndex());
      EXPECT_EQ(seen.count(prev), 0u);
      EXPECT_EQ(seen.size(), sparse ? 3u : 2u) << "the other lanes (and 3 when sparse)";
      EXPECT_EQ(seen.count(3), sparse ? 1u : 0u);
    }
}

TEST_F(Population, SparseFirstPassLeavesAboutSevenSlotsInTenEmpty) {
  PatchLayout l;
  // A single slot has no earlier hurdle in its patch to influence it, so the share of empty
  // patches measures the first draw alone.
  l.slots = 1;
  l.lowIntensity = true;
  l.coinGroups = 0;
  int empty = 0;
  const int n = 2000;
  for (const Patch& p : Populate(l, n)) empty += ActiveLanes(p, 0).empty() ? 1 : 0;
  // Allows 1320 to 1480 empty patches of 2000, roughly four standard deviations either side of
  // 0.7.
  EXPECT_NEAR(empty / double(n), 0.7, 0.04);
}

TEST_F(Population, PowerupsSitOnFreeLanesAtTheLanePlacement) {
  // A mirrored, turned and shifted patch, as the spawner lays template 3.
  GameObject* slide = engine.CreateObject("Slide", nullptr);
  slide->transform().SetPosition(Vec3(3, -2, 40));
  slide->transform().SetEulerAngles(Vec3(10, 30, 0));
  PatchLayout l;
  l.slots = 15;
  l.powerups = {PowerupTemplate("Flash Powerup"), PowerupTemplate("Magnet Powerup"),
                PowerupTemplate("Shield Powerup")};
  std::vector<Patch> patches;
  engine.time().timeSinceLevelLoad = 31;  // denser hurdles leave fewer free lanes
  for (int i = 0; i < 150; ++i) {
    Patch p = BuildPatch(l, slide);
    // Mirrored after building but before the frame, so that population already works under the
    // flipped transform.
    p.root->transform().SetLocalScale(Vec3(-1, 1, 1));
    patches.push_back(p);
  }
  engine.Frame(kDt);

  int withPowerup = 0;
  std::set<std::string> kinds;
  for (const Patch& p : patches) {
    int total = 0;
    for (size_t k = 0; k < 15; ++k) {
      int lane = -1;
      auto found = PowerupsIn(p, k, &lane);
      total += static_cast<int>(found.size());
      for (GameObject* pu : found) {
        GameObject* L = p.Lane(k, lane);
        EXPECT_EQ(pu->parent(), L);
        EXPECT_EQ(L->name().find("Active"), std::string::npos) << "never on a hurdle lane";
        auto hurdleLanes = ActiveLanes(p, k);
        EXPECT_EQ(std::count(hurdleLanes.begin(), hurdleLanes.end(), lane), 0);
        const Vec3 d = pu->transform().position() - L->transform().position();
        EXPECT_LT(glm::length(d), 1e-4f);
        // A quaternion and its negative are the same rotation, hence the absolute value of the dot
        // product.
        EXPECT_NEAR(std::abs(glm::dot(pu->transform().rotation(), L->transform().rotation())), 1,
                    1e-5);
        kinds.insert(pu->name());
      }
    }
    EXPECT_LE(total, 1) << "at most one power-up in 15 slots";
    // With at most one per patch, the sum of totals equals the number of patches that have one.
    withPowerup += total;
  }
  EXPECT_GT(withPowerup, 50) << "placements do happen";
  EXPECT_EQ(kinds.size(), 3u) << "every template gets picked";
}

TEST_F(Population, LongPatchesKeepFifteenSlotsBetweenPowerups) {
  PatchLayout l;
  l.slots = 45;
  l.coinGroups = 0;
  l.powerups = {PowerupTemplate("Magnet")};
  int patchesWithSeveral = 0;
  for (const Patch& p : Populate(l, 100)) {
    // Far enough below zero that a power-up in slot 0 passes the gap check: 0 + 100 is at least
    // 15.
    int last = -100, count = 0;
    for (size_t k = 0; k < 45; ++k)
      if (!PowerupsIn(p, k).empty()) {
        // A gap of exactly 15 is allowed, so slots 0, 15 and 30 could all be filled in one patch.
        EXPECT_GE(static_cast<int>(k) - last, 15);
        last = static_cast<int>(k);
        ++count;
      }
    patchesWithSeveral += count > 1 ? 1 : 0;
  }
  // Without a patch holding two or more, the gap check above would never have compared a real
  // pair.
  EXPECT_GT(patchesWithSeveral, 0);
}

TEST_F(Population, EmptyTemplateListPlacesNothing) {
  PatchLayout l;
  l.slots = 15;
  int placed = 0;
  for (const Patch& p : Populate(l, 100)) {
    for (size_t k = 0; k < 15; ++k) {
      placed += static_cast<int>(PowerupsIn(p, k).size());
      EXPECT_EQ(ActiveLanes(p, k).size(), 1u) << "hurdles are placed as usual";
    }
  }
  EXPECT_EQ(placed, 0);
  // Having no template to pick from is a normal setup and must not be reported as an error.
  EXPECT_TRUE(trace.Of("error").empty());
}

}  // namespace
