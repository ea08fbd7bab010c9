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

}  // namespace

RenderScaleController::RenderScaleController(double fixed)
    : adaptive_(fixed <= 0), scale_(fixed <= 0 ? 1.0 : std::clamp(fixed, kMinScale, 1.0)) {
  recent_.reserve(kWindow);
}

void RenderScaleController::Change(double to) {
  scale_ = to;
  recent_.clear();
  sinceChange_ = 0;
}

void RenderScaleController::AddFrame(double drawMs) {
  if (!adaptive_) return;
  ++sinceChange_;
  if (recent_.size() == kWindow) recent_.erase(recent_.begin());
  recent_.push_back(drawMs);
  if (recent_.size() < kWindow) return;
  const double high = High(recent_);
  if (high > kBudgetMs && scale_ > kMinScale) {
    Change(std::max(kMinScale, scale_ - kStep));
    return;
  }
  if (sinceChange_ >= kHold && scale_ < 1) {
    // The pixels' share of the time grows with the square of the scale; the
    // rest does not grow at all, so this overestimates and errs on the safe side.
    const double up = std::min(1.0, scale_ + kStep);
    const double predicted = high * (up / scale_) * (up / scale_);
    if (predicted < kBudgetMs * kGrowMargin) Change(up);
  }
}

}  // namespace flume
