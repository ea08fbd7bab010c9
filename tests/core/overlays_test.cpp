// The countdown and first-run help overlays: the pace at which their children
// are revealed, counted from the overlay's first frame.

#include <optional>

#include "Fixtures.h"
#include "core/CountDownScript.h"
#include "core/HelpScript.h"

namespace flume::testing::runcore {
namespace {

class OverlayTest : public CoreTest {
 protected:
  GameObject* overlay = nullptr;

  template <class S>
  S* Make(int children, bool active = true) {
    S* s = nullptr;
    Build([&] {
      overlay = Objects::Create("Overlay");
      for (int i = 0; i < children; ++i) Objects::Create("Step" + std::to_string(i), overlay)->SetActive(false);
      s = overlay->AddComponent<S>();
      overlay->SetActive(active);
    });
    return s;
  }

  // Runs 60-fps frames for `seconds` and returns, per child, the game time
  // (from the overlay's first frame) at which it was first seen active.
  std::vector<std::optional<double>> Reveal(double seconds, double switchOffAt = 1e9) {
    std::vector<std::optional<double>> shown(overlay->childCount());
    Frame();
    const double t0 = engine.time().time;
    while (engine.time().time - t0 < seconds - 1e-6) {
      Frame();
      const double t = engine.time().time - t0;
      if (t >= switchOffAt - 1e-6) overlay->SetActive(false);
      for (size_t i = 0; i < shown.size(); ++i)
        if (!shown[i] && overlay->child(i)->activeSelf()) shown[i] = t;
    }
    return shown;
  }
};

TEST_F(OverlayTest, CountdownShowsAChildASecondAndHidesNone) {
  auto* s = Make<CountDownScript>(4);
  const auto shown = Reveal(6);
  for (size_t k = 0; k < 4; ++k) {
    ASSERT_TRUE(shown[k]) << k;
    EXPECT_NEAR(*shown[k], k, 1.5 * kDt) << "child " << k;
    EXPECT_TRUE(overlay->child(k)->activeSelf());  // revealed steps stay on
  }
  EXPECT_NEAR(*shown[0], kDt, 1e-6);  // child 0 in the frame after the first
  EXPECT_EQ(s->count, 4);
  EXPECT_EQ(Errors(), 0u);
}

TEST_F(OverlayTest, CountdownWithoutChildrenShowsNothingAndCarriesOn) {
  auto* s = Make<CountDownScript>(0);
  Reveal(3);
  EXPECT_EQ(s->count, 0);
  EXPECT_EQ(Errors(), 0u);
  EXPECT_TRUE(overlay->activeSelf());
}

TEST_F(OverlayTest, HelpShowsAPageEveryTwoSeconds) {
  auto* s = Make<HelpScript>(3);
  const auto shown = Reveal(8);
  for (size_t k = 0; k < 3; ++k) {
    ASSERT_TRUE(shown[k]) << k;
    EXPECT_NEAR(*shown[k], 2.0 * k, 1.5 * kDt) << "page " << k;
    EXPECT_TRUE(overlay->child(k)->activeSelf());
  }
  EXPECT_EQ(s->count, 4);  // one more 2-s wait after the last page
  EXPECT_EQ(Errors(), 0u);
}

TEST_F(OverlayTest, HelpSwitchedOffAtSixSecondsNeverShowsItsLaterPages) {
  Make<HelpScript>(5);
  const auto shown = Reveal(12, 6);
  for (size_t k = 0; k < 3; ++k) EXPECT_TRUE(shown[k]) << k;
  EXPECT_FALSE(shown[3]);
  EXPECT_FALSE(shown[4]);
  overlay->SetActive(true);  // sequences do not restart on reactivation
  Frames(300);
  EXPECT_FALSE(overlay->child(3)->activeSelf());
}

TEST_F(OverlayTest, RevealStartsWithTheFirstActivation) {
  Make<CountDownScript>(2, false);
  Frames(120);
  EXPECT_FALSE(overlay->child(0)->activeSelf());
  overlay->SetActive(true);
  const auto shown = Reveal(2);
  ASSERT_TRUE(shown[0] && shown[1]);
  EXPECT_NEAR(*shown[1] - *shown[0], 1, 1.5 * kDt);
}

}  // namespace
}  // namespace flume::testing::runcore
