#pragma once
// How much of the window's resolution the 3D pass draws at. Fixed, or
// adaptive: when frames run long the 3D view is drawn smaller and stretched
// to the window (the UI stays sharp at full size), and when they run short
// again it grows back.
//
// A smaller view is not always a faster one: the stretch to the window is a
// full-screen pass of its own, and with many rasteriser threads the pixels
// are cheap while the stretch and the triangles' setup are not. So the
// controller does not assume what a step buys: it measures it. Every change
// of scale compares the frames just after it with the frames just before,
// and keeps what each scale costs against full scale. A step down that bought
// nothing is taken back and not tried again while the frames stay alike;
// growing back is predicted from the measured costs, not from the pixels.
// Steps are coarse and each change is held for a while, so the picture does
// not flicker between sizes.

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

  // A scale held this long counts as the one the frames settled on.
  static constexpr size_t kSettledFrames = 10 * 60;

  // fixed in [kMinScale, 1]; 0 for adaptive (starting at full scale).
  explicit RenderScaleController(double fixed = 0);
  // Adaptive, starting at the step nearest `start` (where an earlier run
  // settled), so that the first seconds need not step down through every
  // scale again. It grows back from there as it would from any step down.
  static RenderScaleController AdaptiveFrom(double start);

  double scale() const { return scale_; }
  bool adaptive() const { return adaptive_; }
  // The last scale held for kSettledFrames frames or more; 0 before any was.
  double settled() const { return settled_; }
  // The drawing time of a frame drawn at scale().
  void AddFrame(double drawMs);

 private:
  static double ScaleOf(size_t level) { return 1.0 - kStep * static_cast<double>(level); }
  // The time a frame would take at `level`, from the frames of now at the
  // current level; < 0 when that level's cost has not been measured.
  double Measured(size_t level, double high) const;
  void Change(size_t to, double high);
  void Forget();

  bool adaptive_;
  double scale_;
  size_t level_ = 0;
  std::vector<double> recent_;  // drawing times since the last change, at most kWindow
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
};

}  // namespace flume
