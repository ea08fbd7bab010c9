#include "desktop/RenderScale.h"

#include <algorithm>
#include <cmath>

namespace flume {

namespace {

// The value `share` of the way up the window's sorted times (0.9: the time
// most frames stay under, 0.5: the median).
double Quantile(std::vector<double> v, double share) {
  const size_t k = std::min(v.size() - 1, static_cast<size_t>(static_cast<double>(v.size()) * share));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}
double High(const std::vector<double>& v) { return Quantile(v, 0.9); }
double Median(const std::vector<double>& v) { return Quantile(v, 0.5); }

// Going up must leave room: the time predicted at the larger scale has to
// stay this far under the budget.
constexpr double kGrowMargin = 0.85;
// A step down is kept when it made frames at least this much faster, and a
// smaller scale is gone to only when it promises at least the larger gain;
// between the two nothing moves, so noise cannot bounce it.
constexpr double kKeepGain = 0.05;
constexpr double kGoGain = 0.10;
// When the frames at the current scale have grown or shrunk this much since
// the costs were learnt (another load, another scene), the measured costs of
// the other scales are forgotten and learnt again. The parts' shares of a
// frame are not: they hold across loads and are timed anew now and then.
constexpr double kDrift = 1.4;
// Part timings kept at a level; their median is what the model reads.
constexpr size_t kPartSamples = 5;

void Keep(std::vector<double>& samples, double value, size_t most) {
  if (samples.size() == most) samples.erase(samples.begin());
  samples.push_back(value);
}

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

double RenderScaleController::PixelShare() const {
  // At best all of the 3D view follows the pixel count; once a smaller
  // scale has been measured against full scale, what it bought says how much does.
  const double view = fullScenes_.empty() ? 1.0 : Median(fullScenes_);
  return pixelShare_ >= 0 ? std::min(pixelShare_, view) : view;
}

double RenderScaleController::StretchShare() const {
  if (stretchShares_.empty()) return 0;
  // Timed as a share of a frame at `stretchLevel_`; what is wanted is its
  // share of a frame at full scale.
  const double b = std::min(Median(stretchShares_), 0.95);
  if (cost_[stretchLevel_] >= 0 && cost_[0] >= 0) return b * cost_[stretchLevel_] / cost_[0];
  const double s = ScaleOf(stretchLevel_);
  // r = 1 - p (1 - s^2) + b r, solved for r.
  return b * (1 - PixelShare() * (1 - s * s)) / (1 - b);
}

double RenderScaleController::Ratio(size_t level) const {
  if (cost_[level] >= 0 && cost_[0] >= 0) return cost_[level] / cost_[0];
  const double s = ScaleOf(level);
  return 1 - PixelShare() * (1 - s * s) + (level > 0 ? StretchShare() : 0);
}

double RenderScaleController::Predicted(size_t level) const {
  double t = cost_[level] >= 0 && cost_[level_] >= 0 ? cost_[level] / cost_[level_] : Ratio(level) / Ratio(level_);
  // A larger scale costs at most its pixel count's share more (the frames
  // measured before a change may have been under another load).
  if (level < level_) t = std::min(t, std::pow(ScaleOf(level) / scale_, 2));
  return t;
}

bool RenderScaleController::CanPay(size_t level) const {
  if (level == 0) return true;
  const auto pays = [&](size_t j) { return cost_[j] < cost_[0] * (1 - kKeepGain); };
  if (cost_[0] >= 0) {
    if (cost_[level] >= 0) return pays(level);
    // Below full scale a frame only grows with the scale: when a smaller
    // scale was measured to buy nothing, no larger one can.
    for (size_t j = level + 1; j < kLevels; ++j)
      if (cost_[j] >= 0 && !pays(j)) return false;
  }
  return Ratio(level) < 1 - kKeepGain;
}

void RenderScaleController::Forget() {
  for (size_t j = 0; j < kLevels; ++j)
    if (j != level_) cost_[j] = -1;
}

void RenderScaleController::LearnPixelShare() {
  // What a measured smaller scale bought against full scale, less what its
  // stretch cost, is what its fewer pixels saved.
  if (stretchLevel_ == 0 || stretchShares_.empty() || cost_[stretchLevel_] < 0 || cost_[0] < 0) return;
  const double s = ScaleOf(stretchLevel_);
  const double r = cost_[stretchLevel_] / cost_[0];
  pixelShare_ = std::clamp((1 + StretchShare() - r) / (1 - s * s), 0.0, 1.0);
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

void RenderScaleController::AddFrame(const FrameTimes& frame) {
  if (!adaptive_) return;
  if (++sinceChange_ >= kSettledFrames) settled_ = scale_;
  if (frame.drawMs > 0) {
    if (frame.sceneMs >= 0 && level_ == 0) Keep(fullScenes_, std::min(1.0, frame.sceneMs / frame.drawMs), kPartSamples);
    if (frame.stretchMs >= 0 && level_ > 0) {
      if (stretchLevel_ != level_) stretchShares_.clear();
      stretchLevel_ = level_;
      Keep(stretchShares_, std::min(1.0, frame.stretchMs / frame.drawMs), kPartSamples);
    }
  }
  if (recent_.size() == kWindow) recent_.erase(recent_.begin());
  recent_.push_back(frame.drawMs);
  if (recent_.size() < kWindow) return;
  const double high = High(recent_);

  if (measuring_) {
    // What the last change did: the first window at the new scale against
    // the last one at the old.
    measuring_ = false;
    cost_[level_] = cost_[cameFrom_] * high / std::max(leftAt_, 1e-6);
    learntAt_ = high;
    LearnPixelShare();
    // A step down that bought too little is taken back at once, unless the
    // frames still run long (then they may have grown meanwhile, and going
    // back waits like any step up); its cost stays known, so it is not
    // tried again while the frames stay alike.
    if (level_ > cameFrom_ && high > leftAt_ * (1 - kKeepGain) && high <= kBudgetMs) {
      Change(cameFrom_, high);
      return;
    }
  } else if (high > learntAt_ * kDrift || high * kDrift < learntAt_) {
    Forget();
    learntAt_ = high;
  }

  if (high > kBudgetMs) {
    // Straight to the largest smaller scale predicted to fit, or failing
    // that to the fastest, among those that can pay at all. While the
    // stretch has never been timed the smallest such scale is tried: it is
    // the one most likely to pay, and it times the stretch for the others.
    size_t target = level_;
    if (stretchShares_.empty()) {
      for (size_t j = kLevels - 1; j > level_ && target == level_; --j)
        if (cost_[j] < 0 && CanPay(j)) target = j;
    }
    if (target == level_) {
      size_t fastest = level_;
      double best = 1 - kGoGain;
      for (size_t j = level_ + 1; j < kLevels; ++j) {
        if (!CanPay(j)) continue;
        const double t = Predicted(j);
        if (t >= 1 - kGoGain) continue;  // not worth a change
        if (high * t <= kBudgetMs) {
          target = j;
          break;
        }
        if (t < best) {
          best = t;
          fastest = j;
        }
      }
      if (target == level_) target = fastest;
    }
    if (target != level_) {
      Change(target, high);
      return;
    }
  }
  // Going up waits; going down when frames run long never does.
  if (sinceChange_ < wait_) return;
  // A larger scale predicted to be no slower (the step down buys nothing now).
  for (size_t j = 0; j < level_; ++j) {
    if (Predicted(j) * (1 - kKeepGain) <= 1) {
      Change(j, high);
      return;
    }
  }
  if (sinceChange_ >= kHold && high <= kBudgetMs) {
    // Grow back to the largest scale predicted to fit with room to spare.
    for (size_t j = 0; j < level_; ++j) {
      if (!CanPay(j)) continue;
      if (high * Predicted(j) < kBudgetMs * kGrowMargin) {
        Change(j, high);
        return;
      }
    }
  }
}

}  // namespace flume
