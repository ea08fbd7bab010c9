#pragma once
// How much of the window's resolution the 3D pass draws at. Fixed, or
// adaptive: when frames run long the 3D view is drawn smaller and stretched
// to the window (the UI stays sharp at full size), and when they run short
// again it grows back.
//
// A smaller view is not always a faster one: the stretch to the window is a
// full-window pass of its own, and on a software rasteriser it can cost as
// much as the pixels the first steps down save. So the controller works from
// what it measures. Now and then the window times the 3D view and the stretch
// on their own; a scale whose best case (every pixel of the 3D view shrinking
// with the scale, plus the stretch) cannot beat full scale is never tried,
// and a step down goes straight to the largest scale predicted to fit, not
// one step at a time. Every change also compares the frames just after it
// with the frames just before, and that measured cost wins over the model.
// Changes are held for a while and each step up doubles the wait before the
// next, so the picture does not pump between sizes.

#include <array>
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
  static constexpr size_t kPartsEvery = 15;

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
  // view before the stretch and the stretch before the UI).
  bool timePartsNext() const { return adaptive_ && sinceChange_ % kPartsEvery == kPartsEvery / 2; }
  void AddFrame(const FrameTimes& frame);
  void AddFrame(double drawMs) { AddFrame(FrameTimes{drawMs}); }

 private:
  static double ScaleOf(size_t level) { return 1.0 - kStep * static_cast<double>(level); }
  // The frames' time at `level` against full scale: measured when both are,
  // else modelled: the share of a full-scale frame that follows the pixel
  // count shrinks with the scale's share of the pixels, and below full scale
  // the stretch is added.
  double Ratio(size_t level) const;
  double PixelShare() const;
  double StretchShare() const;  // 0 while the stretch was never timed
  // The frames' time at `level` against now.
  double Predicted(size_t level) const;
  // Whether `level` beats full scale by a margin worth a softer picture:
  // measured, or else modelled (at best, before any smaller scale was
  // measured: all of the 3D view following the pixel count).
  bool CanPay(size_t level) const;
  void LearnPixelShare();
  void Change(size_t to, double high);
  void Forget();

  bool adaptive_;
  double scale_;
  size_t level_ = 0;
  std::vector<double> recent_;     // drawing times since the last change, at most kWindow
  // The 3D view's share of a frame at full scale, and the stretch's share of
  // a frame at `stretchLevel_`: the last few times each was timed.
  std::vector<double> fullScenes_;
  std::vector<double> stretchShares_;
  size_t stretchLevel_ = 0;
  size_t sinceChange_ = 0;
  // What a frame costs at each level against the level it started at (< 0: unknown), and
  // the frames' time at the current level when that was last learnt.
  std::array<double, kLevels> cost_{};
  double learntAt_ = 0;
  double leftAt_ = 0;         // the time at the level left by the last change
  size_t cameFrom_ = 0;
  bool measuring_ = false;    // the first window after a change is still to come
  size_t wait_ = kWindow;     // frames from a change to the next step up
  double settled_ = 0;
  // The share of a full-scale frame that follows the pixel count, learnt
  // from a measured smaller scale (< 0: not yet).
  double pixelShare_ = -1;
};

}  // namespace flume
