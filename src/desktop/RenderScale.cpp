#include "desktop/RenderScale.h"

#include <algorithm>
#include <cmath>

namespace flume {

namespace {

// The value `share` of the way up the sorted times (0.9: the time most
// frames of a window stay under, 0.5: the median).
double Quantile(std::vector<double> v, double share) {
  const size_t k = std::min(v.size() - 1, static_cast<size_t>(static_cast<double>(v.size()) * share));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}
double Median(const std::vector<double>& v) { return Quantile(v, 0.5); }

void Keep(std::vector<double>& samples, double value, size_t most) {
  if (samples.size() == most) samples.erase(samples.begin());
  samples.push_back(value);
}

// Going up must leave room: the time predicted at the larger scale has to
// stay this far under the budget.
constexpr double kGrowMargin = 0.85;
// A smaller scale pays when it makes frames at least this much faster than
// full scale, and a step down is taken only when it promises the larger
// gain against now; between the two nothing moves, so noise cannot bounce it.
constexpr double kKeepGain = 0.05;
constexpr double kGoGain = 0.10;
// Part timings kept: the 3D view's at a level (their median just before a
// change says what the frames were then, a spike that set the change off
// left out; the first few after it what they are now), the UI's and the
// stretch's, and the estimates of the pixels' share.
constexpr size_t kSceneSamples = 8;
constexpr size_t kAfterSamples = 4;
constexpr size_t kRestSamples = 8;
constexpr size_t kEstimates = 5;

}  // namespace

RenderScaleController::RenderScaleController(double fixed)
    : adaptive_(fixed <= 0), scale_(fixed <= 0 ? 1.0 : std::clamp(fixed, kMinScale, 1.0)) {
  recent_.reserve(kWindow);
}

RenderScaleController RenderScaleController::AdaptiveFrom(double start) {
  RenderScaleController c(0);
  const double steps = std::round((1.0 - std::clamp(start, kMinScale, 1.0)) / kStep);
  c.level_ = std::min(kLevels - 1, static_cast<size_t>(steps));
  c.scale_ = ScaleOf(c.level_);
  return c;
}

double RenderScaleController::Load() const {
  // The UI's pass is a full-window pass at every scale, whatever the scene:
  // its time moves with the machine's load as the stretch's and the
  // pixels' do, so what was timed under one load is carried to another.
  return rests_.empty() ? 1.0 : std::max(Median(rests_), 1e-3);
}

double RenderScaleController::PixelMs() const {
  // At most all of the 3D view follows the pixel count: at full scale that
  // is its time, below it its time over the scale's share of the pixels.
  const double s2 = scale_ * scale_;
  const double most = scenes_.empty() ? (recent_.empty() ? 0 : Median(recent_) / s2) : Median(scenes_) / s2;
  return pixelPerLoad_.empty() ? most : std::min(most, Median(pixelPerLoad_) * Load());
}

double RenderScaleController::StretchMs() const {
  return stretchPerLoad_.empty() ? 0 : Median(stretchPerLoad_) * Load();
}

double RenderScaleController::Predicted(size_t level, double drawMs) const {
  const double s = ScaleOf(level);
  const double there = drawMs + PixelMs() * (s * s - scale_ * scale_) +
                       StretchMs() * ((level > 0 ? 1 : 0) - (level_ > 0 ? 1 : 0));
  double t = std::max(there, 0.0) / std::max(drawMs, 1e-6);
  // A larger scale costs at most its pixel count's share more.
  if (level < level_) t = std::min(t, (s * s) / (scale_ * scale_));
  return t;
}

bool RenderScaleController::CanPay(size_t level, double drawMs) const {
  if (level == 0) return true;
  const double s = ScaleOf(level);
  const double full = drawMs * Predicted(0, drawMs);
  return PixelMs() * (1 - s * s) - StretchMs() > kKeepGain * full;
}

void RenderScaleController::Change(size_t to) {
  if (to < level_) wait_ = std::min(wait_ * 2, kLongestWait);
  leftScene_ = scenes_.empty() ? -1 : Median(scenes_);
  leftScale_ = scale_;
  level_ = to;
  scale_ = ScaleOf(to);
  recent_.clear();
  since_.clear();
  scenes_.clear();
  sinceChange_ = 0;
}

void RenderScaleController::AddFrame(const FrameTimes& frame) {
  if (!adaptive_) return;
  if (++sinceChange_ >= kSettledFrames) settled_ = scale_;
  if (frame.sceneMs >= 0) {
    const double stretch = level_ > 0 ? std::max(0.0, frame.stretchMs) : 0;
    Keep(scenes_, frame.sceneMs, kSceneSamples);
    Keep(rests_, std::max(0.0, frame.drawMs - frame.sceneMs - stretch), kRestSamples);
    if (frame.stretchMs >= 0 && level_ > 0) Keep(stretchPerLoad_, frame.stretchMs / Load(), kRestSamples);
    // The 3D view just before the change against just after it: what the
    // change of pixels did, with little time for the scene to change.
    if (scenes_.size() == kAfterSamples && leftScene_ >= 0) {
      const double pixels = scale_ * scale_ - leftScale_ * leftScale_;
      Keep(pixelPerLoad_, std::max(0.0, (Median(scenes_) - leftScene_) / pixels) / Load(), kEstimates);
      leftScene_ = -1;
    }
  }
  if (recent_.size() == kWindow) recent_.erase(recent_.begin());
  recent_.push_back(frame.drawMs);
  if (since_.size() == kLongestWait) since_.erase(since_.begin());
  since_.push_back(frame.drawMs);
  if (recent_.size() < kWindow) return;
  const double high = high_ = Quantile(recent_, 0.9);
  const double now = Median(recent_);

  if (high > kBudgetMs) {
    // Straight to the largest smaller scale predicted to fit, or failing
    // that to the fastest, among those that can pay. While the stretch has
    // never been timed the smallest scale is tried: it is the likeliest to
    // pay, and it times the stretch for the others.
    size_t target = level_;
    if (stretchPerLoad_.empty()) {
      if (level_ < kLevels - 1 && CanPay(kLevels - 1, now)) target = kLevels - 1;
    } else {
      size_t fastest = level_;
      double best = 1 - kGoGain;
      for (size_t j = level_ + 1; j < kLevels; ++j) {
        if (!CanPay(j, now)) continue;
        const double t = Predicted(j, now);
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
      Change(target);
      return;
    }
  }
  // Going up waits; going down when frames run long never does.
  if (sinceChange_ < wait_) return;
  // A larger scale predicted to be no slower: this one does not pay. (A
  // smaller scale is gone to only for a gain of kKeepGain or more; between
  // the two nothing moves.)
  for (size_t j = 0; j < level_; ++j) {
    if (Predicted(j, now) <= 1) {
      Change(j);
      return;
    }
  }
  // Grow back to the largest scale predicted to fit with room to spare, and
  // not the frames of the last window alone: all of them since the change
  // (up to kLongestWait), so that a lull between heavier stretches of the
  // ride does not pass for room.
  const double highSince = std::max(high, Quantile(since_, 0.9));
  if (sinceChange_ >= kHold && highSince <= kBudgetMs) {
    for (size_t j = 0; j < level_; ++j) {
      if (!CanPay(j, now)) continue;
      if (highSince * Predicted(j, now) < kBudgetMs * kGrowMargin) {
        Change(j);
        return;
      }
    }
  }
}

}  // namespace flume
