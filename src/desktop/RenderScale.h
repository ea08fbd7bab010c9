#pragma once
// How much of the window's resolution the 3D pass draws at. Fixed, or
// adaptive: the 3D view is drawn smaller and stretched to the window (the UI
// stays sharp at full size) when frames leave too little room, and grows
// back when a larger view would still leave room.
//
// Smooth first, sharp second. A frame that draws in half of a 60-Hz frame's
// time leaves the other half for what the renderer does not control (a
// frame that lays a new patch, the window system, other programs), so the
// aim is a median drawing time of kAimMs with 90 % of frames under
// kLongMs. On a fast machine that is full scale; on a slow one it is the
// largest smaller scale that meets it.
//
// A smaller view is not always a faster one: the stretch to the window is a
// full-window pass of its own (in place of the copy at full scale), and on a
// software rasteriser it can cost as much as the pixels the first steps
// down save. So the controller predicts
// from what it measured in this run: each scale's frames over its whole last
// stay (seconds, not the frames just before and after a change, which move
// with what is on screen more than a step does), the stretch timed on its
// own (and the full-scale copy), and from those how much of a frame follows
// the pixel count. Before a
// second scale has been measured, the 3D view's whole time is taken to
// follow it: the best case for a step down and the worst for a step up. All
// of it is kept against the UI's time, a full-window pass whatever the scene
// and the scale, so that it follows a change of the machine's load.
//
// A scale whose saving on pixels does not beat its stretch is never gone to.
// It steps down at once when frames miss a 60-Hz frame, and after a few
// seconds when they run long or leave too little room; it steps up only
// after a hold of seconds, each step up doubling the wait before the next,
// and only to a scale where the median frame is predicted to leave more room
// than the aim and 90 % of frames to stay within it, so the picture does
// not pump between sizes. A scale that turns out clearly slower than a
// larger one, with frames still over the aim, is left after those few
// seconds.

#include <array>
#include <cstddef>
#include <vector>

namespace flume {

class RenderScaleController {
 public:
  // The median drawing time aimed at (about half of a 60-Hz frame), and the
  // time 90 % of frames should stay under.
  static constexpr double kAimMs = 8.0;
  static constexpr double kLongMs = 12.0;
  static constexpr double kSlotMs = 1000.0 / 60;
  static constexpr double kStep = 0.125;
  static constexpr double kMinScale = 0.5;
  static constexpr size_t kLevels = 5;  // 1, 7/8, ... 1/2
  // Frames looked at for frames that run long; frames whose median says
  // whether a scale leaves room (a heavy second of the ride is not a trend).
  static constexpr size_t kWindow = 60;
  static constexpr size_t kTrend = 180;
  // Frames a scale is held before a step up: what is on screen makes the
  // frames swing for seconds, and a step up is judged by all the frames of
  // the stay. Each step up doubles the wait before the next, up to
  // kLongestWait, so that two scales cannot look better by turns and pump
  // the picture between them. A step down when frames run long never waits.
  static constexpr size_t kHold = 10 * 60;
  static constexpr size_t kLongestWait = 30 * 60;
  // One frame in this many times its parts (the 3D view, the stretch) alone.
  static constexpr size_t kPartsEvery = 4;
  // At full scale parts are timed only while 10 % of frames take more than
  // this share of kLongMs.
  static constexpr double kPartsFrom = 0.6;

  // Frames a measurement at another scale than the current one is kept: one
  // that a busy moment of the machine got wrong must not rule for good. Each
  // time a scale is left again for not paying, its measurement is kept
  // twice as long (up to kForget << kForgetDoublings), so that a scale that
  // truly does not pay is tried ever more rarely.
  static constexpr size_t kForget = 2 * kLongestWait;
  static constexpr size_t kForgetDoublings = 3;

  // A scale held this long counts as the one the frames settled on.
  static constexpr size_t kSettledFrames = 10 * 60;

  // What one frame at scale() took, in milliseconds, each part finished.
  struct FrameTimes {
    double drawMs = 0;    // the whole frame
    double sceneMs = -1;  // the 3D view alone; < 0 when not timed
    // Putting the view into the window alone: its copy at full scale, its
    // stretch below; < 0 when not timed.
    double presentMs = -1;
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
  // frames at full scale are far under kLongMs: nothing is to be decided
  // then, and a finish in mid-frame costs the overlap of the UI's setup with
  // the 3D view's pixels.
  bool timePartsNext() const {
    return adaptive_ && sinceChange_ % kPartsEvery == 1 && (level_ > 0 || high_ > kLongMs * kPartsFrom);
  }
  void AddFrame(const FrameTimes& frame);
  void AddFrame(double drawMs) { AddFrame(FrameTimes{drawMs}); }

 private:
  static double ScaleOf(size_t level) { return 1.0 - kStep * static_cast<double>(level); }
  // The UI's time now, the measure of the machine's load.
  double Load() const;
  // The stretch's time now (0 while it was never timed).
  double StretchMs() const;
  // The full-scale copy's time now (0 while it was never timed).
  double CopyMs() const;
  // What putting the view into the window costs at `level` now.
  double PresentMs(size_t level) const { return level > 0 ? StretchMs() : CopyMs(); }
  // The most of a full-scale frame that can follow the pixel count: all of
  // the 3D view's time now.
  double MostPixelMs() const;
  // The milliseconds of a full-scale frame that follow the pixel count, from
  // the frames of the scales measured; < 0 while fewer than two were.
  double FittedPixelMs() const;
  // The fitted share once two scales were measured, else the most it can be.
  double PixelMs() const;
  // The frames' time at `level` for frames that take `ms` now, with the
  // pixels' share `pixelMs`.
  double Predicted(size_t level, double ms, double pixelMs) const;
  // Whether `level` saves more on pixels than its stretch costs, by a margin
  // worth a softer picture (in the best case while it is not known).
  bool CanPay(size_t level, double ms) const;
  size_t StepDown(double now, double high) const;
  size_t StepUp(double now, double high) const;
  // Keeps what the frames at this scale took, against the load.
  void Remember();
  void Change(size_t to);

  bool adaptive_;
  double scale_;
  size_t level_ = 0;
  std::vector<double> recent_;     // drawing times since the last change, at most kWindow
  std::vector<double> since_;      // the same, at most kLongestWait
  std::vector<double> sincePerLoad_;  // the same against Load() then
  std::vector<double> scenes_;     // the 3D view's times at this level, the last few
  std::vector<double> rests_;      // the UI's times (the rest of a frame), the last few
  std::vector<double> stretchPerLoad_;  // the stretch's times against Load() then, the last few
  std::vector<double> copyPerLoad_;     // the same of the full-scale copy
  // Each scale's median frame over its last stay, against Load(); < 0: not
  // measured. What was measured at other scales than this one is forgotten
  // after a while (see kForget), the stretch's timings with it.
  std::array<double, kLevels> perLoad_;
  std::array<size_t, kLevels> perLoadAge_{};
  std::array<size_t, kLevels> forget_{};  // frames a measurement at each scale is kept
  size_t stretchAge_ = 0;
  size_t sinceChange_ = 0;
  double high_ = kLongMs;  // the last window's 90th percentile (kLongMs before the first)
  size_t wait_ = kHold;  // frames from a change to the next step up
  double settled_ = 0;
};

}  // namespace flume
