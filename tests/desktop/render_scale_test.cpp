// The adaptive render scale: frames with room to spare first, then the
// sharpest picture that keeps it. Down when frames run long or leave too
// little room, straight to a scale that can pay for its stretch, back up only
// when the larger scale is predicted to leave more room than the aim, and
// never pumping between sizes.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <algorithm>
#include <vector>

#include "desktop/RenderScale.h"

namespace flume {
namespace {

using C = RenderScaleController;

// What a frame costs on a machine, in ms at full scale: the UI, the 3D
// view's triangles (whatever the scale) and pixels (following the pixel
// count), the stretch of a smaller view to the window and the copy of a
// full-scale one.
struct Machine {
  double ui, vertex, pixel, stretch, copy = 0;

  double Scene(double s) const { return vertex + pixel * s * s; }
  double Present(double s) const { return s < 1 ? stretch : copy; }
  double Frame(double s) const { return ui + Scene(s) + Present(s); }
};

// One frame at the controller's scale, its parts timed when it asks, all of
// it `load` times as slow.
C::FrameTimes Times(const C& c, const Machine& m, double load = 1) {
  const double s = c.scale();
  C::FrameTimes t{load * m.Frame(s)};
  if (c.timePartsNext()) {
    t.sceneMs = load * m.Scene(s);
    t.presentMs = load * m.Present(s);
  }
  return t;
}

// Feeds `frames` frames of `m` at `load(frame)`; returns the scale after each frame.
std::vector<double> Feed(C& c, size_t frames, const Machine& m,
                         const std::function<double(size_t)>& load = [](size_t) { return 1.0; }) {
  std::vector<double> scales;
  for (size_t i = 0; i < frames; ++i) {
    c.AddFrame(Times(c, m, load(i)));
    scales.push_back(c.scale());
  }
  return scales;
}

size_t Changes(const std::vector<double>& scales, size_t from = 0) {
  size_t n = 0;
  for (size_t i = std::max<size_t>(from, 1); i < scales.size(); ++i) n += scales[i] != scales[i - 1];
  return n;
}

// Two cores of a software rasteriser, as measured this round: 9 ms at full
// scale, 6 ms at 1/2, the stretch a quarter of a frame; 7/8 is slower than
// full scale, 3/4 and 5/8 faster but over the aim's margin.
constexpr Machine kTwoCores{1, 1.1, 6.9, 2.2};
// Two cores as measured a round before: the stretch a third of a frame, no
// scale meets the aim (7/8 and 3/4 slower than full scale).
constexpr Machine kTwoCoresBefore{1, 2.9, 9.1, 4.2};
// Many rasteriser threads: the triangles' setup is the frame, pixels are
// cheap, and 1/2 is a sixth slower than full scale.
constexpr Machine kManyThreads{1, 11, 1, 3};
// All cores of this machine: frames far inside the aim.
constexpr Machine kAllCores{0.4, 2.3, 0.8, 0.9};
// Two cores with the 3D view in a target of its own at every scale: a
// cheaper stretch, and a copy at full scale. 9 ms at full scale; 3/4 leaves
// room (6.5 ms), 7/8 would not (7.9).
constexpr Machine kTwoCoresPresented{0.6, 1.1, 6.9, 0.9, 0.4};
// The frame's time follows the pixels and the stretch costs nothing.
constexpr Machine kPixelBound{0.5, 0.5, 12, 0};

TEST(RenderScale, AFixedScaleNeverMoves) {
  for (double fixed : {1.0, 0.75, 0.5}) {
    C c(fixed);
    EXPECT_FALSE(c.adaptive());
    EXPECT_FALSE(c.timePartsNext());
    for (int i = 0; i < 1000; ++i) c.AddFrame(40);
    EXPECT_EQ(c.scale(), fixed);
  }
  EXPECT_EQ(C(0.1).scale(), C::kMinScale);  // clamped to what the pass supports
}

TEST(RenderScale, FastFramesStayAtFullScaleWithoutTimingTheirParts) {
  C c;
  EXPECT_TRUE(c.adaptive());
  EXPECT_TRUE(c.timePartsNext() || (c.AddFrame(4), c.timePartsNext()));  // the first window is timed
  EXPECT_EQ(Changes(Feed(c, 2000, kAllCores)), 0u);
  EXPECT_EQ(c.scale(), 1);
  // Far under the budget a finish in mid-frame would only cost.
  for (size_t i = 0; i < 2 * C::kPartsEvery; ++i, c.AddFrame(4)) EXPECT_FALSE(c.timePartsNext());
}

TEST(RenderScale, SettlesOnTheSharpestScaleThatLeavesRoomAndOnlyOnScalesThatPay) {
  struct Case {
    const char* what;
    Machine m;
    double settlesAt;
    size_t trials = 1;  // of the smallest scale, in the 100 s
  };
  const Case cases[] = {
      // Full scale leaves room: nothing moves.
      {"frames within the aim", {0.5, 2, 4.5, 1}, 1.0},
      // 9 ms at full scale: no frame runs long, but there is too little room
      // for a spawn frame or another program. 1/2 leaves it; 5/8 would be
      // 7 ms, within the aim but not by the margin a step up needs.
      {"two cores", kTwoCores, 0.5},
      // No scale meets the aim: the fastest.
      {"two cores, a costlier stretch", kTwoCoresBefore, 0.5},
      // The copy at full scale is part of putting the view into the window,
      // not of the UI's time (the measure of the machine's load): 1/2 is
      // tried and measured, then 3/4 is the sharpest scale that leaves room.
      {"two cores, a cheap stretch and a full-scale copy", kTwoCoresPresented, 0.75},
      // 10 ms at full scale, none long: the sharpest scale predicted to
      // leave room (5/8 at 5.8 ms; 3/4 would be 7.3).
      {"over the aim, nothing long", {0.5, 1, 8.5, 1}, 0.625},
      // No smaller scale is faster: a trial of the smallest, taken back, and
      // once what it measured is old one more (frames over the aim at full
      // scale are worth another look).
      {"many rasteriser threads", kManyThreads, 1.0, 2},
      // Everything pays: the largest scale that leaves room (3/4 would be 7.75 ms).
      {"time follows the pixels", kPixelBound, 0.625},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    C c;
    const auto scales = Feed(c, 6000, k.m);
    EXPECT_EQ(c.scale(), k.settlesAt);
    EXPECT_LE(Changes(scales), 2 * k.trials);
    EXPECT_LE(Changes(scales, 1000), 2 * (k.trials - 1));
    // No frame is drawn at a scale slower than full scale, but for the
    // trials of the smallest scale (the likeliest to pay, and the first
    // trial times the stretch), each only for the few seconds that show it.
    size_t slower = 0;
    for (double s : scales)
      if (s < 1 && k.m.Frame(s) >= k.m.Frame(1)) {
        EXPECT_EQ(s, C::kMinScale);
        ++slower;
      }
    EXPECT_LE(slower, k.trials * C::kTrend);
  }
}

TEST(RenderScale, NoScaleFitsGoesToTheFastest) {
  C c;
  Feed(c, 2000, {2, 18, 10, 1});
  EXPECT_EQ(c.scale(), C::kMinScale);
}

TEST(RenderScale, OnceTheStretchIsKnownAStepDownGoesStraightToTheScaleThatFits) {
  // First a heavy spell that makes it time the stretch, then a light one
  // that takes it back to full scale, then frames 1.9 times as long (9.5 ms
  // at full scale): 3/4 is the largest scale predicted to meet the aim
  // (7.1 ms; 7/8 would be 8.7), and it goes there in one change.
  const Machine m{0.5, 0.5, 4, 0.5};
  C c;
  Feed(c, 600, m, [](size_t) { return 3.0; });
  ASSERT_LT(c.scale(), 1);
  Feed(c, 4000, m);
  ASSERT_EQ(c.scale(), 1);
  const auto scales = Feed(c, 1000, m, [](size_t) { return 1.9; });
  EXPECT_EQ(c.scale(), 0.75);
  EXPECT_EQ(Changes(scales), 1u);
  // A heavy second is not a trend: it waits for a few seconds of frames.
  EXPECT_EQ(scales[C::kWindow], 1);
}

TEST(RenderScale, GrowsBackWhenTheLoadGoesAwayButNotBeforeAHold) {
  C c;
  while (c.scale() == 1) c.AddFrame(20);  // heavy: the first step down
  const double low = c.scale();
  const Machine light{0.5, 0.5, 2, 0};
  Feed(c, C::kHold - 1, light);
  EXPECT_EQ(c.scale(), low);  // held since the change
  Feed(c, 2, light);
  EXPECT_EQ(c.scale(), 1);
}

TEST(RenderScale, ASingleSpikeInAWindowDoesNotMoveIt) {
  C c;
  for (int i = 0; i < 2000; ++i) c.AddFrame(i % 30 == 0 ? 40 : 5);  // one slow frame a half second
  EXPECT_EQ(c.scale(), 1);
}

TEST(RenderScale, FramesRightAtTheEdgeDoNotFlicker) {
  // Just over budget at full scale, well under below: a grown scale would be
  // over again, so it must settle, not bounce.
  C c;
  const auto scales = Feed(c, 5000, {0.5, 5.5, 6.5, 0.3});  // 12.5 ms at 1
  EXPECT_LT(c.scale(), 1);
  EXPECT_LE(Changes(scales), 2u);
  EXPECT_EQ(Changes(scales, 1000), 0u);
}

TEST(RenderScale, ALoadedStretchThenRecoveryEndsAtFullScale) {
  // A busy machine makes every frame 3.5 times as slow for 20 s, then goes quiet.
  struct Case {
    const char* what;
    Machine m;
  };
  const Case cases[] = {
      {"smaller scales are faster under the load", {0.5, 0.5, 4, 0}},
      {"smaller scales are slower even under the load", {1, 2, 1, 1.5}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    C c;
    constexpr size_t kLoaded = 1200;
    const auto scales = Feed(c, 4000, k.m, [](size_t i) { return i < kLoaded ? 3.5 : 1.0; });
    EXPECT_EQ(c.scale(), 1);
    // Back at full scale within a few holds of the load going away, and still.
    size_t full = kLoaded;
    while (full < scales.size() && scales[full] != 1) ++full;
    EXPECT_LT(full, kLoaded + 6 * (C::kHold + C::kWindow));
    EXPECT_EQ(Changes(scales, full + 1), 0u);
    if (k.m.stretch > 0) {
      // Under the load it went below full scale only for the one trial.
      size_t below = 0;
      for (size_t i = 0; i < kLoaded; ++i) below += scales[i] < 1;
      EXPECT_LE(below, C::kTrend);
    }
  }
}

TEST(RenderScale, AMeasurementABusyMomentGotWrongDoesNotRuleForGood) {
  // Two cores; while it first tries 1/2, another program takes the
  // rasteriser's threads (the 3D view and the stretch 2.5 times as slow, the
  // UI not): 1/2 looks slower than full scale was, and it goes back. Full
  // scale then runs over the aim, and once that measurement is old it tries
  // 1/2 again and stays.
  C c;
  std::vector<double> scales;
  bool busy = false;
  size_t firstDown = 0;
  for (size_t i = 0; i < 3 * C::kForget; ++i) {
    const double s = c.scale();
    if (s < 1 && firstDown == 0) firstDown = i;
    busy = firstDown > 0 && i < firstDown + C::kTrend;
    const double slow = busy ? 2.5 : 1;
    const double scene = slow * kTwoCores.Scene(s), stretch = s < 1 ? slow * kTwoCores.stretch : 0;
    C::FrameTimes t{kTwoCores.ui + scene + stretch};
    if (c.timePartsNext()) {
      t.sceneMs = scene;
      if (s < 1) t.presentMs = stretch;
    }
    c.AddFrame(t);
    scales.push_back(c.scale());
  }
  ASSERT_GT(firstDown, 0u);
  const size_t back = static_cast<size_t>(std::find(scales.begin() + static_cast<std::ptrdiff_t>(firstDown),
                                                    scales.end(), 1.0) - scales.begin());
  ASSERT_LT(back, scales.size());  // the busy trial did look slower
  EXPECT_EQ(c.scale(), 0.5);
  EXPECT_LE(Changes(scales), 3u);
  size_t atFull = 0;
  for (size_t i = back; i < scales.size(); ++i) atFull += scales[i] == 1;
  EXPECT_LE(atFull, C::kForget + C::kTrend);
}

TEST(RenderScale, AScaleThatDoesNotPayIsTriedEverMoreRarely) {
  // Frames over the aim at full scale, and 1/2 slower: five minutes of them.
  C c;
  const auto scales = Feed(c, 5 * 60 * 60, kManyThreads);
  size_t trials = 0;
  for (size_t i = 1; i < scales.size(); ++i) trials += scales[i] < 1 && scales[i - 1] == 1;
  EXPECT_EQ(c.scale(), 1);
  // After 3 s, 1 min, 3 min: each measurement kept twice as long as the one before.
  EXPECT_EQ(trials, 3u);
}

TEST(RenderScale, StartsWhereAnEarlierRunSettledAndReportsWhereItSettles) {
  C first;
  EXPECT_EQ(first.settled(), 0);
  Feed(first, 3000, kPixelBound);
  ASSERT_EQ(first.settled(), 0.625);

  // The next run starts there: no step in its first seconds, and it stays.
  C next = C::AdaptiveFrom(first.settled());
  EXPECT_TRUE(next.adaptive());
  EXPECT_EQ(next.scale(), 0.625);
  EXPECT_EQ(next.settled(), 0);  // nothing settled in this run yet
  EXPECT_EQ(Changes(Feed(next, 3000, kPixelBound)), 0u);
  EXPECT_EQ(next.settled(), 0.625);

  // Nor does a slow machine that settled below full scale try full scale
  // again in every run.
  C twoCores = C::AdaptiveFrom(0.5);
  EXPECT_EQ(Changes(Feed(twoCores, 3000, kTwoCores)), 0u);
  // On a machine that has become faster it grows back to full scale once
  // held, though if all of its 3D view followed the pixel count full scale
  // would not fit: frames this far inside the aim are worth a trial.
  C faster = C::AdaptiveFrom(0.5);
  EXPECT_EQ(faster.scale(), 0.5);
  const auto fasterScales = Feed(faster, C::kHold + C::kWindow, kAllCores);
  EXPECT_EQ(faster.scale(), 1);
  EXPECT_EQ(Changes(fasterScales), 1u);
  // And on a slower one it steps down from where it started.
  C slower = C::AdaptiveFrom(0.75);
  Feed(slower, 2000, {2, 18, 10, 1});
  EXPECT_EQ(slower.scale(), C::kMinScale);
  // A start between two steps takes the nearer one; one out of range is clamped.
  EXPECT_EQ(C::AdaptiveFrom(0.8).scale(), 0.75);
  EXPECT_EQ(C::AdaptiveFrom(0.2).scale(), C::kMinScale);
  EXPECT_EQ(C::AdaptiveFrom(3).scale(), 1);
}

TEST(RenderScale, FramesThatVaryWithTheSceneDoNotPumpTheScale) {
  // What is on screen makes the frames swing by a quarter to two fifths over
  // a few seconds, and every frame and every timed part is noisy: the
  // windows before and after a change then differ by more than the change
  // did, and two scales look better by turns.
  struct Case {
    const char* what;
    Machine m;
    double swing, periodFrames, noise;
    size_t mostChanges;
  };
  const Case cases[] = {
      {"large swings, a few seconds long", {1, 6, 4, 1}, 0.4, 400, 0.08, 3},
      {"smaller, slower swings", {1, 6, 4, 1}, 0.25, 1200, 0.08, 3},
      {"a costly stretch", {1, 4, 4, 2.5}, 0.4, 400, 0.08, 3},
      {"more pixels", {1, 6, 6, 1}, 0.4, 400, 0.08, 3},
      {"two cores", kTwoCores, 0.3, 400, 0.08, 3},
      {"two cores, a costlier stretch", kTwoCoresBefore, 0.3, 400, 0.08, 3},
      {"two cores, a cheap stretch and a full-scale copy", kTwoCoresPresented, 0.3, 400, 0.08, 3},
      // Noise alone, frame to frame, around the budget: nothing to follow.
      {"noisy frames at the edge", {0.5, 5.5, 6.5, 0.3}, 0, 1, 0.3, 2},
      {"noisy frames, two cores", kTwoCores, 0, 1, 0.3, 2},
      {"noisy frames, two cores, a full-scale copy", kTwoCoresPresented, 0, 1, 0.3, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    C c;
    std::vector<double> scales;
    for (size_t i = 0; i < 3600; ++i) {
      const double x = static_cast<double>(i);
      const double swing = 1 + k.swing * std::sin(x / k.periodFrames * 6.283);
      const auto noise = [&](double seed) { return 1 + k.noise * std::sin(x * seed) * std::cos(x * 78.233); };
      // Each part has noise of its own; the frame is their sum.
      const double s = c.scale();
      const double scene = swing * noise(12.9898) * k.m.Scene(s);
      const double present = swing * noise(7.3737) * k.m.Present(s);
      C::FrameTimes t{swing * noise(4.1414) * k.m.ui + scene + present};
      if (c.timePartsNext()) {
        t.sceneMs = scene;
        t.presentMs = present;
      }
      c.AddFrame(t);
      scales.push_back(c.scale());
    }
    // A minute of play: after the first seconds a change or two at most.
    EXPECT_LE(Changes(scales), k.mostChanges);
    EXPECT_LE(Changes(scales, 600), 2u);
    // Nor does noise lead it to a scale whose best case (its share of full
    // scale's 3D view, plus the stretch) cannot beat full scale.
    for (double s : {0.875, 0.75, 0.625, 0.5}) {
      if (k.m.ui + k.m.Scene(1) * s * s + k.m.Present(s) >= k.m.Frame(1)) {
        EXPECT_EQ(std::count(scales.begin(), scales.end(), s), 0) << s;
      }
    }
  }
}

}  // namespace
}  // namespace flume
