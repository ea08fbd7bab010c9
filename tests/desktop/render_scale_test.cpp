// The adaptive render scale: down when frames run long, back up only when
// the larger scale would still fit, never flickering from frame to frame.

#include <gtest/gtest.h>

#include <vector>

#include "desktop/RenderScale.h"

namespace flume {
namespace {

using C = RenderScaleController;

// Feeds `frames` frames whose drawing time follows the pixel count: `fixedMs`
// plus `pixelMs` at full scale; returns the scale after each frame.
std::vector<double> Feed(C& c, size_t frames, double fixedMs, double pixelMs) {
  std::vector<double> scales;
  for (size_t i = 0; i < frames; ++i) {
    c.AddFrame(fixedMs + pixelMs * c.scale() * c.scale());
    scales.push_back(c.scale());
  }
  return scales;
}

size_t Changes(const std::vector<double>& scales) {
  size_t n = 0;
  for (size_t i = 1; i < scales.size(); ++i) n += scales[i] != scales[i - 1];
  return n;
}

TEST(RenderScale, AFixedScaleNeverMoves) {
  for (double fixed : {1.0, 0.75, 0.5}) {
    C c(fixed);
    EXPECT_FALSE(c.adaptive());
    Feed(c, 1000, 40, 0);
    EXPECT_EQ(c.scale(), fixed);
  }
  EXPECT_EQ(C(0.1).scale(), C::kMinScale);  // clamped to what the pass supports
}

TEST(RenderScale, FastFramesStayAtFullScale) {
  C c;
  EXPECT_TRUE(c.adaptive());
  const auto scales = Feed(c, 2000, 2, 6);
  EXPECT_EQ(Changes(scales), 0u);
  EXPECT_EQ(c.scale(), 1);
}

TEST(RenderScale, LongFramesStepDownUntilTheyFitAndStayThere) {
  // 4 ms of vertex work and 14 ms of pixels at full scale: 0.75 gives 11.9 ms.
  C c;
  const auto scales = Feed(c, 3000, 4, 14);
  EXPECT_EQ(c.scale(), 0.75);
  EXPECT_EQ(Changes(scales), 2u);  // 1 -> 0.875 -> 0.75, then still
  // The first step waits for a window of frames: a single slow frame does nothing.
  EXPECT_EQ(scales[C::kWindow - 2], 1);
}

TEST(RenderScale, NoScaleFitsGoesToTheSmallest) {
  C c;
  Feed(c, 2000, 20, 10);
  EXPECT_EQ(c.scale(), C::kMinScale);
}

TEST(RenderScale, GrowsBackWhenTheLoadGoesAwayButNotBeforeAHold) {
  C c;
  while (c.scale() == 1) c.AddFrame(20);  // a heavy stretch: the first step down
  const double low = c.scale();
  auto scales = Feed(c, C::kHold - 1, 1, 2);  // light at once
  EXPECT_EQ(c.scale(), low);                  // held since the change
  scales = Feed(c, 2, 1, 2);
  EXPECT_EQ(c.scale(), 1);
}

TEST(RenderScale, ASingleSpikeInAWindowDoesNotMoveIt) {
  C c;
  for (int i = 0; i < 2000; ++i) c.AddFrame(i % 30 == 0 ? 40 : 5);  // one slow frame a half second
  EXPECT_EQ(c.scale(), 1);
}

TEST(RenderScale, FramesRightAtTheEdgeDoNotFlicker) {
  // Just over budget at full scale, well under at the next step down: a grown
  // scale would be over again, so it must settle, not bounce.
  C c;
  const auto scales = Feed(c, 5000, 6, 6.5);  // 12.5 ms at 1, 10.98 ms at 0.875
  EXPECT_EQ(c.scale(), 0.875);
  EXPECT_EQ(Changes(scales), 1u);
}

}  // namespace
}  // namespace flume
