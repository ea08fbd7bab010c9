#pragma once
// How much of the window's resolution the 3D pass draws at. Fixed, or
// adaptive: a software renderer's frame time follows its pixel count, so
// when frames run long the 3D view is drawn smaller and stretched to the
// window (the UI stays sharp at full size), and when they run short again it
// grows back. Steps are coarse and each change is held for a while, so the
// picture does not flicker between sizes.

#include <cstddef>
#include <vector>

namespace flume {

class RenderScaleController {
 public:
  // The drawing time a frame should stay under, and the steps of the scale.
  static constexpr double kBudgetMs = 12.0;
  static constexpr double kStep = 0.125;
  static constexpr double kMinScale = 0.5;
  // Frames looked at, and frames a change is held before the next.
  static constexpr size_t kWindow = 60;
  static constexpr size_t kHold = 90;

  // fixed in [kMinScale, 1]; 0 for adaptive (starting at full scale).
  explicit RenderScaleController(double fixed = 0);

  double scale() const { return scale_; }
  bool adaptive() const { return adaptive_; }
  // The drawing time of a frame drawn at scale().
  void AddFrame(double drawMs);

 private:
  void Change(double to);

  bool adaptive_;
  double scale_;
  std::vector<double> recent_;  // drawing times since the last change, at most kWindow
  size_t sinceChange_ = 0;
};

}  // namespace flume
