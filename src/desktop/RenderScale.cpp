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
// A part timed against the load: 0 while it was never timed.
double MedianOrNone(const std::vector<double>& v) { return v.empty() ? 0 : Median(v); }

void Keep(std::vector<double>& samples, double value, size_t most) {
  if (samples.size() == most) samples.erase(samples.begin());
  samples.push_back(value);
}

// Going up must leave more room than the aim: the times predicted at the
// larger scale have to stay this far under it, so that an estimate a little
// off does not send it straight back down.
constexpr double kGrowMargin = 0.85;
// A smaller scale pays when it makes frames at least this much faster than
// full scale, and a step down is taken only when it promises the larger
// gain against now; between the two nothing moves, so noise cannot bounce it.
constexpr double kKeepGain = 0.05;
constexpr double kGoGain = 0.10;
// Part timings kept: the 3D view's at a level, the UI's and the stretch's.
constexpr size_t kSceneSamples = 8;
constexpr size_t kRestSamples = 8;

}  // namespace

RenderScaleController::RenderScaleController(double fixed)
    : adaptive_(fixed <= 0), scale_(fixed <= 0 ? 1.0 : std::clamp(fixed, kMinScale, 1.0)) {
  recent_.reserve(kWindow);
  perLoad_.fill(-1);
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

double RenderScaleController::StretchMs() const {
  return MedianOrNone(stretchPerLoad_) * Load();
}

double RenderScaleController::CopyMs() const {
  return MedianOrNone(copyPerLoad_) * Load();
}

double RenderScaleController::MostPixelMs() const {
  // At full scale that is the 3D view's time, below it its time over the
  // scale's share of the pixels.
  const double s2 = scale_ * scale_;
  if (!scenes_.empty()) return Median(scenes_) / s2;
  return recent_.empty() ? 0 : Median(recent_) / s2;
}

double RenderScaleController::FittedPixelMs() const {
  // Each measured scale's frames, less the stretch or the copy, against its
  // share of the pixels: the slope is the pixels' part of a full-scale
  // frame. The frames of a whole stay are seconds of the ride, so what is
  // on screen weighs on them less than on any few frames.
  const double stretch = MedianOrNone(stretchPerLoad_);
  const double copy = MedianOrNone(copyPerLoad_);
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t k = 0; k < kLevels; ++k) {
    if (perLoad_[k] < 0) continue;
    const double x = ScaleOf(k) * ScaleOf(k);
    const double y = perLoad_[k] - (k > 0 ? stretch : copy);
    n += 1;
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  const double spread = sxx - sx * sx / std::max(n, 1.0);
  if (n < 2 || spread <= 0) return -1;
  const double slope = (sxy - sx * sy / n) / spread;
  return std::clamp(slope * Load(), 0.0, MostPixelMs());
}

double RenderScaleController::PixelMs() const {
  const double fitted = FittedPixelMs();
  return fitted >= 0 ? fitted : MostPixelMs();
}

double RenderScaleController::Predicted(size_t level, double ms, double pixelMs) const {
  const double s = ScaleOf(level);
  const double there = ms + pixelMs * (s * s - scale_ * scale_) + PresentMs(level) - PresentMs(level_);
  return std::max(there, 0.0);
}

bool RenderScaleController::CanPay(size_t level, double ms) const {
  if (level == 0) return true;
  const double pixels = PixelMs();
  const double s = ScaleOf(level);
  return pixels * (1 - s * s) - (StretchMs() - CopyMs()) > kKeepGain * Predicted(0, ms, pixels);
}

size_t RenderScaleController::StepDown(double now, double high) const {
  // While the stretch has never been timed the smallest scale is tried: it
  // is the likeliest to pay, and it times the stretch for the others.
  if (stretchPerLoad_.empty())
    return level_ < kLevels - 1 && CanPay(kLevels - 1, now) ? kLevels - 1 : level_;
  // Straight to the largest smaller scale predicted to meet the aim, or
  // failing that to the fastest, among those that can pay.
  const double pixels = PixelMs();
  size_t fastest = level_;
  double best = now * (1 - kGoGain);  // a smaller gain is not worth a change
  for (size_t j = level_ + 1; j < kLevels; ++j) {
    if (!CanPay(j, now)) continue;
    const double there = Predicted(j, now, pixels);
    if (there > now * (1 - kGoGain)) continue;
    if (there <= kAimMs && Predicted(j, high, pixels) <= kLongMs) return j;
    if (there < best) {
      best = there;
      fastest = j;
    }
  }
  return fastest;
}

size_t RenderScaleController::StepUp(double now, double high) const {
  const double fitted = FittedPixelMs();
  // With only this scale measured, how much more a larger one costs is not
  // known: the worst case (all of the 3D view follows the pixels) decides,
  // unless the frames leave so much room that even a view twice as slow
  // would meet the aim; then the larger scale is tried, and measured.
  const double pixels = fitted >= 0 ? fitted : now <= kAimMs / 2 ? 0 : MostPixelMs();
  for (size_t j = 0; j < level_; ++j) {
    if (!CanPay(j, now)) continue;
    if (Predicted(j, now, pixels) <= kAimMs * kGrowMargin && Predicted(j, high, pixels) <= kAimMs) return j;
  }
  return level_;
}

void RenderScaleController::Remember() {
  if (since_.size() < kWindow || rests_.empty()) return;
  perLoad_[level_] = Median(sincePerLoad_);
  perLoadAge_[level_] = 0;
}

void RenderScaleController::Change(size_t to) {
  Remember();
  if (to < level_) wait_ = std::min(wait_ * 2, kLongestWait);
  level_ = to;
  scale_ = ScaleOf(to);
  recent_.clear();
  since_.clear();
  sincePerLoad_.clear();
  scenes_.clear();
  sinceChange_ = 0;
}

void RenderScaleController::AddFrame(const FrameTimes& frame) {
  if (!adaptive_) return;
  if (++sinceChange_ >= kSettledFrames) settled_ = scale_;
  for (size_t k = 0; k < kLevels; ++k)
    if (k != level_ && perLoad_[k] >= 0 && ++perLoadAge_[k] > std::max(forget_[k], kForget)) perLoad_[k] = -1;
  if (level_ == 0 && !stretchPerLoad_.empty() && ++stretchAge_ > kForget) stretchPerLoad_.clear();
  if (frame.sceneMs >= 0) {
    // The rest is the UI alone at every scale: the copy at full scale is
    // no more part of it than the stretch is below.
    const double present = std::max(0.0, frame.presentMs);
    Keep(scenes_, frame.sceneMs, kSceneSamples);
    Keep(rests_, std::max(0.0, frame.drawMs - frame.sceneMs - present), kRestSamples);
    if (frame.presentMs >= 0 && level_ > 0) {
      Keep(stretchPerLoad_, frame.presentMs / Load(), kRestSamples);
      stretchAge_ = 0;
    } else if (frame.presentMs >= 0) {
      Keep(copyPerLoad_, frame.presentMs / Load(), kRestSamples);
    }
  }
  Keep(recent_, frame.drawMs, kWindow);
  Keep(since_, frame.drawMs, kLongestWait);
  Keep(sincePerLoad_, frame.drawMs / Load(), kLongestWait);
  if (recent_.size() < kWindow) return;
  high_ = Quantile(recent_, 0.9);
  Remember();

  // Down at once when frames miss a 60-Hz frame, and when for seconds they
  // run long or leave too little room (a stay that short says what the
  // frames at the scale take, not what one moment of the ride does).
  const bool trendKnown = since_.size() >= kTrend;
  const double trend =
      trendKnown ? Median(std::vector<double>(since_.end() - static_cast<std::ptrdiff_t>(kTrend), since_.end()))
                 : Median(recent_);
  if (high_ > kSlotMs || (trendKnown && (high_ > kLongMs || trend > kAimMs))) {
    const size_t to = StepDown(trend, high_);
    if (to != level_) {
      Change(to);
      return;
    }
  }
  if (level_ == 0) return;
  // Going up waits: what is on screen makes frames swing for seconds, and
  // a stay of a second or two says little of a scale.
  const bool waited = sinceChange_ >= wait_;
  const bool overAim = trendKnown && trend > kAimMs;
  if (!overAim && !waited) return;  // nothing below can change the scale
  const double now = Median(since_);
  // A smaller scale that does not pay is left while its frames leave too
  // little room: after a few seconds for the fastest larger scale when its
  // frames are clearly slower than that one's were, after the wait for the
  // one predicted to be fastest. (Within the aim only room sends it up: the
  // stays compared are different stretches of the ride, and the first
  // seconds of a ride are the lightest.)
  if (overAim) {
    size_t to = level_;
    for (size_t j = 0; j < level_; ++j)
      if (perLoad_[j] >= 0 && perLoad_[level_] >= perLoad_[j] * (waited ? 1 - kKeepGain : 1 + kGoGain) &&
          (to == level_ || perLoad_[j] < perLoad_[to]))
        to = j;
    if (to == level_ && waited && !CanPay(level_, now)) {
      const double pixels = PixelMs();
      to = 0;
      for (size_t j = 1; j < level_; ++j)
        if (CanPay(j, now) && Predicted(j, now, pixels) < Predicted(to, now, pixels)) to = j;
    }
    if (to != level_) {
      forget_[level_] = forget_[level_] == 0 ? kForget : std::min(forget_[level_] * 2, kForget << kForgetDoublings);
      Change(to);
      return;
    }
  }
  if (!waited) return;
  // Grow back to the largest scale predicted to leave room, judged by all
  // the frames since the change (up to kLongestWait), so that a lull
  // between heavier stretches of the ride does not pass for room.
  const size_t up = StepUp(now, std::max(high_, Quantile(since_, 0.9)));
  if (up != level_) Change(up);
}

}  // namespace flume
