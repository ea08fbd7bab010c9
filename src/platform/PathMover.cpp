#include "platform/PathMover.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace flume {

namespace {

// Curve samples lie at most this far apart (world units); every segment gets
// at least kMinSamples so that tight bends stay round.
constexpr float kSampleSpacing = 0.05f;
constexpr int kMinSamples = 8;
constexpr int kMaxSamples = 4096;
// Control points closer than this are one point (a zero-length segment has
// no direction).
constexpr float kSamePoint = 1e-3f;
// When joining a path from the current position, a leading waypoint closer
// than this (or than half its segment) is skipped: curving through a point
// right under the rider makes a kink.
constexpr float kJoinClose = 0.5f;

}  // namespace

void PathMover::Awake() { gameObject().engine().RegisterPathMover(this); }

void PathMover::OnDestroy() { gameObject().engine().UnregisterPathMover(this); }

// Starting never lifts a pause: only Resume (or a timed pause running out)
// does. A rider paused before its start (the pause dialog opened in the half
// second before it sets off) starts out paused and waits for the resume.
void PathMover::StartMoving() {
  if (moving_) return;  // already under way
  if (atEnd_) return;   // stays at the end until it gets a new path
  if (curveDirty_) {
    BuildCurve(moveToPath);
    curveDirty_ = false;
  }
  moving_ = true;
  Place();
}

void PathMover::Pause(float seconds) {
  paused_ = true;
  pauseLeft_ = seconds > 0 ? seconds : 0;
}

void PathMover::Resume() {
  paused_ = false;
  pauseLeft_ = 0;
}

void PathMover::SetPath(GameObject* path) {
  // A mover that ran out of path while moving carries on along the new one,
  // with the distance its last step could not use: a long frame can carry it
  // past a path's end before the marker that hands over the next path is met.
  const bool runOn = atEnd_;
  const float carry = runOn && !paused_ ? overrun_ : 0;
  path_ = Ref<GameObject>(path);
  next_.reset();
  waypoints_.clear();
  if (path) {
    for (GameObject* w : path->children()) waypoints_.push_back(w->transform().position());
    if (waypoints_.empty())
      Diagnostic("path mover on \"" + gameObject().name() + "\": path \"" + path->name() +
                 "\" has no waypoints");
  }
  distance_ = 0;
  atEnd_ = false;
  overrun_ = 0;
  if (runOn) moving_ = true;
  if (moving_) {
    // Carries on at once: this frame's advance already runs on the new curve.
    BuildCurve(moveToPath);
    curveDirty_ = false;
    Place();
    if (carry > 0 && !samples_.empty()) Travel(carry);
  } else {
    // Nothing moves before StartMoving; the curve is built then, from where
    // the object is at that moment.
    samples_.clear();
    cumulative_.clear();
    tangents_.clear();
    points_.clear();
    sampled_ = true;
    curveDirty_ = true;
  }
}

void PathMover::BuildCurve(bool fromCurrentPosition) {
  points_.clear();
  samples_.clear();
  cumulative_.clear();
  tangents_.clear();
  sampled_ = true;
  if (waypoints_.empty()) return;

  auto add = [&](const Vec3& p) {
    if (points_.empty() || glm::length(p - points_.back()) > kSamePoint) points_.push_back(p);
  };
  Vec3 heading = SafeNormalize(placed_ ? heading_ : transform().forward(), Vec3(0, 0, 1));
  size_t first = 0;
  if (fromCurrentPosition) {
    // Joining from where the object is: the current position is the curve's
    // first point. Leading waypoints that the object has already passed
    // (it lies beyond them along their own segment) or that are very close to
    // it are skipped, so the object never turns back or kinks to reach them.
    // The last waypoint is always kept.
    const Vec3 c = transform().position();
    while (first + 1 < waypoints_.size()) {
      const Vec3& w = waypoints_[first];
      const Vec3 seg = waypoints_[first + 1] - w;
      const bool close = glm::length(w - c) < std::min(kJoinClose, 0.5f * glm::length(seg));
      const bool passed = glm::dot(c - w, seg) > 0;
      if (!close && !passed) break;
      ++first;
    }
    add(c);
  }
  for (size_t i = first; i < waypoints_.size(); ++i) add(waypoints_[i]);

  const size_t n = points_.size();
  curveHeading_ = heading;
  if (n == 1) {
    samples_.push_back(points_[0]);
    cumulative_.push_back(0);
    tangents_.push_back(heading);
    return;
  }

  // Phantom end points extend the first and last segments straight on. When
  // joining from the current position, the curve leaves along the current
  // direction of travel (unless that points away from the path), so the
  // facing does not snap at the join.
  before_ = 2.0f * points_[0] - points_[1];
  if (fromCurrentPosition) {
    const Vec3 toNext = points_[1] - points_[0];
    if (glm::dot(heading, toNext) > 0) before_ = points_[0] - heading * glm::length(toNext);
  }
  after_ = 2.0f * points_[n - 1] - points_[n - 2];
  // A path runs to a few thousand samples: they are taken as the mover gets
  // there (a frame takes a handful), not all in the frame that switches paths.
  segment_ = 0;
  segmentSample_ = 0;
  segmentSamples_ = 0;
  sampled_ = false;
  SampleTo(0);
}

void PathMover::SampleTo(float distance) {
  // PointAt reads the sample after the one before `distance` and both their
  // tangents; a tangent waits for the sample after it.
  while (!sampled_ && !(tangents_.size() >= 2 && cumulative_[tangents_.size() - 1] > distance))
    SampleOne();
}

void PathMover::SampleOne() {
  const size_t n = points_.size();
  if (segment_ + 1 < n) {
    auto control = [&](long i) -> const Vec3& {
      if (i < 0) return before_;
      if (i >= static_cast<long>(n)) return after_;
      return points_[static_cast<size_t>(i)];
    };
    if (segmentSample_ == 0) {
      const long i = static_cast<long>(segment_);
      segmentCurve_.emplace(control(i - 1), control(i), control(i + 1), control(i + 2));
      const float chord = glm::length(points_[segment_ + 1] - points_[segment_]);
      segmentSamples_ = std::clamp(static_cast<int>(std::ceil(chord / kSampleSpacing)), kMinSamples,
                                   kMaxSamples);
    }
    samples_.push_back(segmentCurve_->At(static_cast<float>(segmentSample_) / segmentSamples_));
    if (++segmentSample_ == segmentSamples_) {
      ++segment_;
      segmentSample_ = 0;
    }
  } else {
    samples_.push_back(points_[n - 1]);
    sampled_ = true;
  }

  const size_t last = samples_.size() - 1;
  cumulative_.push_back(last == 0 ? 0.0f
                                  : cumulative_[last - 1] + glm::length(samples_[last] - samples_[last - 1]));
  // Each tangent from the samples either side of it (its own at the ends).
  auto tangentAt = [&](size_t i) {
    const Vec3& a = samples_[i == 0 ? 0 : i - 1];
    const Vec3& b = samples_[i == last && sampled_ ? last : i + 1];
    tangents_.push_back(SafeNormalize(b - a, i > 0 ? tangents_[i - 1] : curveHeading_));
  };
  if (last > 0) tangentAt(last - 1);
  if (sampled_) tangentAt(last);
}

Vec3 PathMover::PointAt(float distance, Vec3* tangent) const {
  if (samples_.size() == 1) {
    if (tangent) *tangent = tangents_[0];
    return samples_[0];
  }
  auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), distance);
  size_t i = it == cumulative_.begin() ? 0 : static_cast<size_t>(it - cumulative_.begin()) - 1;
  i = std::min(i, samples_.size() - 2);
  const float len = cumulative_[i + 1] - cumulative_[i];
  const float f = len > 0 ? std::clamp((distance - cumulative_[i]) / len, 0.0f, 1.0f) : 0.0f;
  if (tangent) *tangent = SafeNormalize(glm::mix(tangents_[i], tangents_[i + 1], f), tangents_[i]);
  return glm::mix(samples_[i], samples_[i + 1], f);
}

void PathMover::Place() {
  if (samples_.empty()) return;
  SampleTo(distance_);
  Vec3 tangent;
  const Vec3 p = PointAt(distance_, &tangent);
  transform().SetPosition(p);
  // Facing only: yaw and pitch follow the curve, roll is the scripts' business.
  transform().SetRotation(LookRotation(tangent));
  heading_ = tangent;
  placed_ = true;
}

void PathMover::Advance(float dt) {
  if (atEnd_) {
    // Reported once it has stood at the end for a frame of game time with no
    // new path: reaching the end inside a long step and being handed the next
    // path by the following frame's physics is no fault.
    if (!endReported_ && dt > 0) {
      endReported_ = true;
      GameObject* p = path_.get();
      Diagnostic("path mover on \"" + gameObject().name() + "\" reached the end of path \"" +
                 (p ? p->name() : std::string("(destroyed)")) + "\" and stopped");
    }
    return;
  }
  if (!moving_ || samples_.empty()) return;
  if (paused_) {
    if (pauseLeft_ <= 0) return;  // until resumed
    pauseLeft_ -= dt;
    if (pauseLeft_ > 1e-6f) return;
    dt = std::max(0.0f, -pauseLeft_);  // the rest of this frame is moving time
    pauseLeft_ = 0;
    paused_ = false;
  }
  Travel(speed * dt);
}

void PathMover::Travel(float arc) {
  distance_ = std::max(0.0f, distance_ + arc);
  SampleTo(distance_);
  // Short of the whole curve, the samples there already reach past distance_.
  const float total = cumulative_.back();
  const bool ranOut = distance_ >= total;
  if (ranOut) {
    overrun_ = distance_ - total;
    distance_ = total;
    moving_ = false;
    atEnd_ = true;
    endReported_ = false;
  }
  Place();
  // At the end, the next path joins from here and takes the overrun.
  if (GameObject* next = ranOut ? next_.get() : nullptr) SetPath(next);
}

}  // namespace flume
