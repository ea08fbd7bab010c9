#include "desktop/RenderScale.h"

#include <algorithm>
#include <cmath>

namespace flume {

namespace {

// The drawing time most frames of the window stay under.
double High(std::vector<double> v) {
  const size_t k = (v.size() * 9) / 10;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

// Going up must leave room: the time predicted at the larger scale has to
// stay this far under the budget.
constexpr double kGrowMargin = 0.85;
// A step down is kept when it made frames at least this much faster, and a
// smaller scale already measured is gone to only when it promises at least
// the larger gain; between the two nothing moves, so noise cannot bounce it.
constexpr double kKeepGain = 0.05;
constexpr double kGoGain = 0.10;
// When the frames at the current scale have grown or shrunk this much since
// the costs were learnt (another load, another scene), the costs of the
// other scales are forgotten and learnt again.
constexpr double kDrift = 1.4;

}  // namespace

RenderScaleController::RenderScaleController(double fixed)
    : adaptive_(fixed <= 0), scale_(fixed <= 0 ? 1.0 : std::clamp(fixed, kMinScale, 1.0)) {
  recent_.reserve(kWindow);
  cost_.fill(-1);
  cost_[0] = 1;
}

RenderScaleController RenderScaleController::AdaptiveFrom(double start) {
  RenderScaleController c(0);
  const double steps = std::round((1.0 - std::clamp(start, kMinScale, 1.0)) / kStep);
  c.level_ = std::min(kLevels - 1, static_cast<size_t>(steps));
  c.scale_ = ScaleOf(c.level_);
  // Costs are ratios: the starting level is the one the others are measured against.
  c.cost_.fill(-1);
  c.cost_[c.level_] = 1;
  return c;
}

double RenderScaleController::Measured(size_t level, double high) const {
  if (cost_[level] < 0) return -1;
  return high * cost_[level] / cost_[level_];
}

void RenderScaleController::Forget() {
  for (size_t j = 0; j < kLevels; ++j)
    if (j != level_) cost_[j] = -1;
}

void RenderScaleController::Change(size_t to, double high) {
  if (to < level_) wait_ = std::min(wait_ * 2, kLongestWait);
  cameFrom_ = level_;
  leftAt_ = high;
  level_ = to;
  scale_ = ScaleOf(to);
  recent_.clear();
  sinceChange_ = 0;
  measuring_ = true;
}

void RenderScaleController::AddFrame(double drawMs) {
  if (!adaptive_) return;
  if (++sinceChange_ >= kSettledFrames) settled_ = scale_;
  if (recent_.size() == kWindow) recent_.erase(recent_.begin());
  recent_.push_back(drawMs);
  if (recent_.size() < kWindow) return;
  const double high = High(recent_);

  if (measuring_) {
    // What the last change did: the first window at the new scale against
    // the last one at the old.
    measuring_ = false;
    cost_[level_] = cost_[cameFrom_] * high / std::max(leftAt_, 1e-6);
    learntAt_ = high;
  } else if (high > learntAt_ * kDrift || high * kDrift < learntAt_) {
    Forget();
    learntAt_ = high;
  }
  // Going up waits; going down when frames run long never does.
  const bool mayGrow = sinceChange_ >= wait_;

  if (high > kBudgetMs) {
    // Down to the smaller scale measured to be fastest, if one is worth it;
    // past those measured to buy nothing, to the first one not yet tried.
    size_t target = level_;
    double best = high * (1 - kGoGain);
    for (size_t j = level_ + 1; j < kLevels; ++j) {
      const double t = Measured(j, high);
      if (t < 0) {
        if (target == level_) target = j;
        break;
      }
      if (t < best) {
        best = t;
        target = j;
      }
    }
    if (target != level_) {
      Change(target, high);
      return;
    }
  }
  if (!mayGrow) return;
  // A larger scale measured to be no slower (the step down bought nothing).
  for (size_t j = 0; j < level_; ++j) {
    const double t = Measured(j, high);
    if (t >= 0 && t * (1 - kKeepGain) <= high) {
      Change(j, high);
      return;
    }
  }
  if (sinceChange_ >= kHold && high <= kBudgetMs) {
    // Grow back to the largest scale predicted to fit. Where the cost is not
    // known, or was measured above it, the pixels bound it: a frame's time
    // grows at most with the pixel count, which errs high and keeps it from
    // bouncing between two steps.
    for (size_t j = 0; j < level_; ++j) {
      const double ratio = ScaleOf(j) / scale_;
      double t = high * ratio * ratio;
      if (const double m = Measured(j, high); m >= 0) t = std::min(t, m);
      if (t < kBudgetMs * kGrowMargin) {
        Change(j, high);
        return;
      }
    }
  }
}

}  // namespace flume
