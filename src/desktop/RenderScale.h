#pragma once
// How much of the window's resolution the 3D pass draws at. Fixed, or
// adaptive: when frames run long the 3D view is drawn smaller and stretched
// to the window (the UI stays sharp at full size), and when they run short
// again it grows back.
//
// A smaller view is not always a faster one: the stretch to the window is a
// full-window pass of its own, and on a software rasteriser it can cost as
// much as the pixels the first steps down save. So the controller works from
// what it measures inside the frames, not from the frames before and after a
// change (what is on screen changes the frames more than a step does, and a
// step down comes just when the frames grow). Every few frames the window
// times the 3D view and the stretch on their own. The stretch's time is
// taken as it is; how much of the 3D view follows its pixel count is learnt
// from the 3D view's time just before and just after each change, and until
// then taken to be all of it (the best case for a smaller scale). Both are
// kept against the UI's time, a full-window pass whatever the scene and the
// scale, so that they follow a change of the machine's load. A scale
// whose saving on pixels does not beat the stretch is never gone to, and a
// step down goes straight to the largest scale predicted to fit. Changes are
// held for a while and each step up doubles the wait before the next, so the
// picture does not pump between sizes.

#include <cstddef>
#include <vector>

namespace flume {

class RenderScaleController {
 public:
  // The drawing time a frame should stay under, and the steps of the scale.
  static constexpr double kBudgetMs = 12.0;
  static constexpr double kStep = 0.125;
  static constexpr double kMinScale = 0.5;
  static constexpr size_t kLevels = 5;  // 1, 7/8, ... 1/2
  // Frames looked at, and frames a change is held before growing back.
  static constexpr size_t kWindow = 60;
  static constexpr size_t kHold = 90;
  // Each step up doubles the frames the next step up waits, up to this:
  // frames that vary with what is on screen can make two scales look better
  // by turns, and the picture must not pump between them. A step down when
  // frames run long never waits.
  static constexpr size_t kLongestWait = 30 * 60;
  // One frame in this many times its parts (the 3D view, the stretch) alone.
  static constexpr size_t kPartsEvery = 4;
  // At full scale parts are timed only while frames take more than this
  // share of the budget.
  static constexpr double kPartsFrom = 0.6;

  // A scale held this long counts as the one the frames settled on.
  static constexpr size_t kSettledFrames = 10 * 60;

  // What one frame at scale() took, in milliseconds, each part finished.
  struct FrameTimes {
    double drawMs = 0;      // the whole frame
    double sceneMs = -1;    // the 3D view alone; < 0 when not timed
    double stretchMs = -1;  // its stretch to the window alone; < 0 when not timed or at full scale
  };

  // fixed in [kMinScale, 1]; 0 for adaptive (starting at full scale).
  explicit RenderScaleController(double fixed = 0);
  // Adaptive, starting at the step nearest `start` (where an earlier run
  // settled), so that the first seconds need not step down again. It grows
  // back from there as it would from any step down.
  static RenderScaleController AdaptiveFrom(double start);

  double scale() const { return scale_; }
  bool adaptive() const { return adaptive_; }
  // The last scale held for kSettledFrames frames or more; 0 before any was.
  double settled() const { return settled_; }
  // Whether the next frame should time its parts alone (finishing the 3D
  // view before the stretch and the stretch before the UI). Not the first
  // frame after a change, which may make the smaller target, and not while
  // frames at full scale are far under the budget: nothing is to be decided
  // then, and a finish in mid-frame costs the overlap of the UI's setup with
  // the 3D view's pixels.
  bool timePartsNext() const {
    return adaptive_ && sinceChange_ % kPartsEvery == 1 && (level_ > 0 || high_ > kBudgetMs * kPartsFrom);
  }
  void AddFrame(const FrameTimes& frame);
  void AddFrame(double drawMs) { AddFrame(FrameTimes{drawMs}); }

 private:
  static double ScaleOf(size_t level) { return 1.0 - kStep * static_cast<double>(level); }
  // The UI's time now, the measure of the machine's load; the milliseconds
  // of a frame at full scale that follow the pixel count, and the stretch's
  // (0 while it was never timed).
  double Load() const;
  double PixelMs() const;
  double StretchMs() const;
  // The frames' time at `level` against the time now (`drawMs`).
  double Predicted(size_t level, double drawMs) const;
  // Whether `level` saves more on pixels than its stretch costs, by a margin
  // worth a softer picture.
  bool CanPay(size_t level, double drawMs) const;
  void Change(size_t to);

  bool adaptive_;
  double scale_;
  size_t level_ = 0;
  std::vector<double> recent_;     // drawing times since the last change, at most kWindow
  std::vector<double> since_;      // the same, at most kLongestWait
  std::vector<double> scenes_;     // the 3D view's times at this level, the last few
  std::vector<double> rests_;      // the UI's times (the rest of a frame), the last few
  // The stretch's times and the estimates of PixelMs (one from each
  // change) as shares of Load() then, the last few.
  std::vector<double> stretchPerLoad_;
  std::vector<double> pixelPerLoad_;
  double leftScene_ = -1;          // the 3D view's time just before the last change (< 0: not timed)
  double leftScale_ = 1;
  size_t sinceChange_ = 0;
  double high_ = kBudgetMs;  // the last window's 90th percentile (the budget before the first)
  size_t wait_ = kWindow;  // frames from a change to the next step up
  double settled_ = 0;
};

}  // namespace flume
