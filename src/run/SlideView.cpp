#include "run/SlideView.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Scenes.h"

namespace flume {

namespace {

// Frames between searches for a rider that is not there yet (menus, the
// first frames of a level): a search walks the whole scene.
constexpr int kSearchEvery = 15;
// A hurdle this far from its lane has been knocked away and flies off.
constexpr float kKnockedAway = 0.5f;
constexpr float kSettledShare = 0.15f;  // of the lane spacing

constexpr std::string_view kHurdleTag = "Hurdle";
constexpr std::string_view kPowerupTag = "Powerup";

bool Shown(const GameObject& o) { return o.activeInHierarchy() && !o.destroyRequested(); }

// What std::sort does with three elements (its insertion sort, step for
// step), without the call and the moves around it: the same order for any
// comparison, ties and all.
template <class T, class Less>
void SortThree(std::array<T, 3>& a, Less less) {
  for (size_t i = 1; i < 3; ++i) {
    const T v = a[i];
    size_t j = i;
    if (less(v, a[0])) {
      for (; j > 0; --j) a[j] = a[j - 1];
    } else {
      for (; less(v, a[j - 1]); --j) a[j] = a[j - 1];
    }
    a[j] = v;
  }
}

}  // namespace

void SlideView::Forget() {
  riderObject_.reset();
  body_.reset();
  slide_.reset();
  rider_ = {};
  view_ = {};
  searchCooldown_ = 0;
  memoSlide_.reset();
  memoCount_ = 0;
}

bool SlideView::Look() {
  view_ = {};
  if (!riderObject_ || !slide_) {
    if (searchCooldown_-- > 0) {
      rider_.present = false;
      return false;
    }
    searchCooldown_ = kSearchEvery;
    riderObject_ = Objects::FindWithTag("Player");
    slide_ = Objects::Find("Slide");
    body_ = riderObject_ ? riderObject_->FindChild("Character") : nullptr;
  }
  if (!riderObject_ || !slide_ || !Shown(*riderObject_)) {
    rider_.present = false;
    return false;
  }
  // The rider first: the slots are seen from its seat.
  const Transform& t = riderObject_->transform();
  rider_.present = true;
  rider_.position = t.position();
  rider_.forward = t.forward();
  rider_.right = t.right();
  const uint64_t version = slide_->engine().structureVersion();
  if (memoSlide_.get() != slide_.get() || memoVersion_ != version) {
    Remember();
    memoSlide_ = slide_;
    memoVersion_ = version;
  }
  order_.clear();
  for (size_t i = 0; i < memoCount_; ++i)
    if (LookAtSlot(memo_[i], sights_[i])) order_.push_back({sights_[i].slot.ahead, i});
  // Nearest first. The keys are sorted by the same algorithm and comparisons
  // as whole sights would be, so equal distances keep the order they always
  // had.
  std::sort(order_.begin(), order_.end(), [](const Key& a, const Key& b) { return a.ahead < b.ahead; });
  bool inRun = true;
  for (size_t i = 1; i < order_.size() && inRun; ++i) inRun = order_[i].index == order_[0].index + i;
  if (order_.empty()) {
    view_ = {};
  } else if (inRun) {
    view_ = std::span<const SlotSight>(sights_.data() + order_[0].index, order_.size());
  } else {
    sorted_.clear();
    for (const Key& k : order_) sorted_.push_back(sights_[k.index]);
    view_ = sorted_;
  }
  LookAtRider();
  return true;
}

void SlideView::LookAtRider() {
  rider_.lane = -1;
  rider_.settled = false;
  if (!body_) return;
  rider_.lateral = glm::dot(body_->transform().position() - rider_.position, rider_.right);
  const float half = laneSpacing_ * 0.5f;
  rider_.lane = rider_.lateral < -half ? 0 : rider_.lateral > half ? 2 : 1;
  const float centre = static_cast<float>(rider_.lane - 1) * laneSpacing_;
  rider_.settled = std::abs(rider_.lateral - centre) < kSettledShare * laneSpacing_;
}

void SlideView::Remember() {
  memoCount_ = 0;
  for (GameObject* patch : slide_->children()) {
    if (!Shown(*patch)) continue;
    GameObject* hurdles = patch->FindChild("Hurdles");
    if (!hurdles) continue;
    for (GameObject* slot : hurdles->children()) {
      if (!Shown(*slot) || slot->childCount() < kLaneCount) continue;
      if (memoCount_ == memo_.size()) {
        memo_.emplace_back();
        sights_.emplace_back();
      }
      SlotSight& sight = sights_[memoCount_];
      if (sight.object.get() != slot) sight.object = slot;
      SlotMemo& m = memo_[memoCount_++];
      m.slot = slot;
      for (int i = 0; i < kLaneCount; ++i) {
        LaneMemo& lane = m.lanes[i];
        lane.lane = slot->child(static_cast<size_t>(i));
        lane.hurdles.clear();
        lane.powerup = false;
        for (GameObject* c : lane.lane->children()) {
          if (!Shown(*c)) continue;
          const std::string_view tag = c->tag();
          if (tag == kHurdleTag)
            lane.hurdles.push_back(c);
          else if (tag == kPowerupTag)
            lane.powerup = true;
        }
      }
    }
  }
}

bool SlideView::LookAtSlot(const SlotMemo& memo, SlotSight& sight) {
  const GameObject& slot = *memo.slot;
  const Vec3 centre = slot.transform().position();
  const float ahead = glm::dot(centre - rider_.position, rider_.forward);
  if (ahead <= -kAlongside) return false;  // passed
  // Order the lanes by where they lie across the rider's way.
  struct Lane {
    const LaneMemo* memo;
    float across;
  };
  std::array<Lane, kLaneCount> lanes{};
  for (int i = 0; i < kLaneCount; ++i) {
    const LaneMemo& lane = memo.lanes[i];
    lanes[i] = {&lane, glm::dot(lane.lane->transform().position() - centre, rider_.right)};
  }
  SortThree(lanes, [](const Lane& a, const Lane& b) { return a.across < b.across; });
  const float spacing = (lanes[2].across - lanes[0].across) * 0.5f;
  if (spacing > 0.1f) laneSpacing_ = spacing;

  sight.slot.ahead = ahead;
  for (int i = 0; i < kLaneCount; ++i) {
    // The first shown hurdle that stands in its lane.
    GameObject* standing = nullptr;
    for (GameObject* h : lanes[i].memo->hurdles)
      if (!(glm::length(h->transform().localPosition()) > kKnockedAway)) {
        standing = h;
        break;
      }
    sight.slot.blocked[i] = standing != nullptr;
    if (!standing)
      sight.hurdle[i].reset();
    else if (sight.hurdle[i].get() != standing)
      sight.hurdle[i] = standing;
    sight.slot.powerup[i] = lanes[i].memo->powerup;
  }
  return true;
}

}  // namespace flume
