// The adaptive render scale: down when frames run long, back up only when
// the larger scale would still fit, never flickering from frame to frame,
// and never kept at a scale that made the frames no faster.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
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

// Feeds frames whose drawing time is `ms(scale, frame)`; returns the scale after each frame.
std::vector<double> FeedBy(C& c, size_t frames, const std::function<double(double, size_t)>& ms) {
  std::vector<double> scales;
  for (size_t i = 0; i < frames; ++i) {
    c.AddFrame(ms(c.scale(), i));
    scales.push_back(c.scale());
  }
  return scales;
}

size_t Changes(const std::vector<double>& scales, size_t from = 0) {
  size_t n = 0;
  for (size_t i = std::max<size_t>(from, 1); i < scales.size(); ++i) n += scales[i] != scales[i - 1];
  return n;
}

// A frame's cost when a smaller view is stretched to the window: a fixed
// part, the stretch (a full-screen pass, only below full scale) and the pixels.
double Stretched(double scale, double fixedMs, double stretchMs, double pixelMs) {
  return fixedMs + (scale < 1 ? stretchMs : 0) + pixelMs * scale * scale;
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

TEST(RenderScale, KeepsOnlyTheStepsThatMadeFramesFaster) {
  struct Case {
    const char* what;
    double fixedMs, stretchMs, pixelMs;
    double settlesAt;
  };
  const Case cases[] = {
      // Many rasteriser threads: pixels are cheap, the stretch is not, so
      // every smaller scale is slower; it tries each once and stays full.
      {"no smaller scale is faster", 12.5, 1.5, 0.5, 1.0},
      // Two threads: the stretch eats the first steps' gain (7/8 is slower,
      // 3/4 only 4 % faster); 5/8 is the first that pays, and the frames fit there.
      {"only a larger step pays", 6, 2.5, 7, 0.625},
      // Time follows the pixels: step by step until the frames fit.
      {"time shrinks with the pixels", 4, 0, 14, 0.75},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    C c;
    const auto scales =
        FeedBy(c, 6000, [&](double s, size_t) { return Stretched(s, k.fixedMs, k.stretchMs, k.pixelMs); });
    EXPECT_EQ(c.scale(), k.settlesAt);
    // Each smaller scale is tried at most once, and then it holds still.
    EXPECT_LE(Changes(scales), 2 * (C::kLevels - 1));
    EXPECT_EQ(Changes(scales, 1500), 0u);
  }
}

TEST(RenderScale, ALoadedStretchThenRecoveryEndsAtFullScale) {
  // A busy machine makes every frame 3.5 times as slow for 20 s, then goes quiet.
  struct Case {
    const char* what;
    double fixedMs, stretchMs, pixelMs;
  };
  const Case cases[] = {
      {"smaller scales are faster under the load", 1, 0, 4},
      {"smaller scales are slower even under the load", 3, 1.5, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    C c;
    constexpr size_t kLoaded = 1200;
    const auto scales = FeedBy(c, 4000, [&](double s, size_t i) {
      return (i < kLoaded ? 3.5 : 1.0) * Stretched(s, k.fixedMs, k.stretchMs, k.pixelMs);
    });
    EXPECT_EQ(c.scale(), 1);
    // Back at full scale within a few holds of the load going away, and still.
    size_t full = kLoaded;
    while (full < scales.size() && scales[full] != 1) ++full;
    EXPECT_LT(full, kLoaded + 6 * (C::kHold + C::kWindow));
    EXPECT_EQ(Changes(scales, full + 1), 0u);
    if (k.stretchMs > 0) {
      // Under the load it went below full scale only to try each step once.
      size_t below = 0;
      for (size_t i = 0; i < kLoaded; ++i) below += scales[i] < 1;
      EXPECT_LE(below, (C::kLevels - 1) * C::kWindow);
    }
  }
}

TEST(RenderScale, StartsWhereAnEarlierRunSettledAndReportsWhereItSettles) {
  // The machine of the run before: 4 ms of vertex work, 14 ms of pixels at full scale.
  C first;
  EXPECT_EQ(first.settled(), 0);
  Feed(first, 3000, 4, 14);
  ASSERT_EQ(first.settled(), 0.75);

  // The next run starts there: no step down in its first seconds, and it stays.
  C next = C::AdaptiveFrom(first.settled());
  EXPECT_TRUE(next.adaptive());
  EXPECT_EQ(next.scale(), 0.75);
  EXPECT_EQ(next.settled(), 0);  // nothing settled in this run yet
  EXPECT_EQ(Changes(Feed(next, 3000, 4, 14)), 0u);
  EXPECT_EQ(next.settled(), 0.75);

  // On a machine that has become faster it grows back to full scale once held.
  C faster = C::AdaptiveFrom(0.5);
  EXPECT_EQ(faster.scale(), 0.5);
  Feed(faster, C::kHold + C::kWindow, 1, 4);
  EXPECT_EQ(faster.scale(), 1);
  // And on a slower one it steps down from where it started.
  C slower = C::AdaptiveFrom(0.75);
  Feed(slower, 2000, 20, 10);
  EXPECT_EQ(slower.scale(), C::kMinScale);
  // A start between two steps takes the nearer one; one out of range is clamped.
  EXPECT_EQ(C::AdaptiveFrom(0.8).scale(), 0.75);
  EXPECT_EQ(C::AdaptiveFrom(0.2).scale(), C::kMinScale);
  EXPECT_EQ(C::AdaptiveFrom(3).scale(), 1);
}

TEST(RenderScale, FramesThatVaryWithTheSceneDoNotPumpTheScale) {
  // What is on screen makes the frames swing by a quarter to two fifths over
  // a few seconds, with some noise: the windows before and after a change then
  // differ by more than the change did, and two scales look better by turns.
  struct Case {
    const char* what;
    double fixedMs, stretchMs, pixelMs, swing, periodFrames;
  };
  const Case cases[] = {
      {"large swings, a few seconds long", 7, 1, 4, 0.4, 400},
      {"smaller, slower swings", 7, 1, 4, 0.25, 1200},
      {"a costly stretch", 5, 2.5, 4, 0.4, 400},
      {"more pixels", 7, 1, 6, 0.4, 400},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    C c;
    const auto scales = FeedBy(c, 3600, [&](double s, size_t i) {
      const double x = static_cast<double>(i);
      const double noise = 0.08 * std::sin(x * 12.9898) * std::cos(x * 78.233);
      return Stretched(s, k.fixedMs, k.stretchMs, k.pixelMs) * (1 + k.swing * std::sin(x / k.periodFrames * 6.283)) *
             (1 + noise);
    });
    // A minute of play: the scale may follow the swings, but not dozens of times.
    EXPECT_LE(Changes(scales), 20u);
  }
}

}  // namespace
}  // namespace flume
