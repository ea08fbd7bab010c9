#pragma once
// What the autopilot sees of a run: its rider (where it is, which way it
// heads, which lane its body is in) and the hurdle slots ahead (which lanes
// hold a standing hurdle or a power-up). Read from the scene as it is drawn:
// objects shown and where they stand, lanes ordered by where they lie from
// the rider's seat, so a mirrored patch reads right. Nothing here reads or
// writes the game's own state.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run/LanePlanner.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"

namespace flume {

struct RiderSight {
  bool present = false;
  Vec3 position{0};
  Vec3 forward{0, 0, 1};
  Vec3 right{1, 0, 0};
  float lateral = 0;  // the body's offset to the right of the path
  int lane = -1;      // the lane the body is in; -1 when it cannot be told
  bool settled = false;  // the body rests in that lane (not on its way)
};

struct SlotSight {
  SlotAhead slot;
  Ref<GameObject> object;  // the slot
  std::array<Ref<GameObject>, kLaneCount> hurdle;  // the standing hurdle per lane, if any
};

class SlideView {
 public:
  // Looks again; false when there is no rider or slide to look at.
  bool Look();
  const RiderSight& rider() const { return rider_; }
  // Slots not yet passed, nearest first; valid until the next Look.
  std::span<const SlotSight> slots() const { return view_; }
  // Lane spacing as last measured on the slide.
  float laneSpacing() const { return laneSpacing_; }
  // Forgets the rider and the slide (a new scene).
  void Forget();

 private:
  // What the slide holds, as last found: the shown slots of the shown
  // patches in the order met, each with its lanes (its first three children)
  // and, per lane, its shown hurdles in order and whether a power-up is shown
  // there. Found again only when the scene's structure has changed since;
  // where things stand is read every frame.
  struct LaneMemo {
    GameObject* lane = nullptr;
    std::vector<GameObject*> hurdles;
    bool powerup = false;
  };
  struct SlotMemo {
    GameObject* slot = nullptr;
    std::array<LaneMemo, kLaneCount> lanes;
  };

  void LookAtRider();
  void Remember();
  // Brings the slot's sight up to date; false when the rider has passed it.
  bool LookAtSlot(const SlotMemo& memo, SlotSight& sight);

  Ref<GameObject> riderObject_, body_, slide_;
  RiderSight rider_;
  // The sight of every slot in the memo, kept up to date in place; the view
  // is the run of them not passed when they lie nearest first, as they
  // nearly always do, else `sorted_`.
  std::vector<SlotSight> sights_;
  std::vector<SlotSight> sorted_;
  std::span<const SlotSight> view_;
  struct Key {
    float ahead;
    size_t index;
  };
  std::vector<Key> order_;  // scratch of Look
  std::vector<SlotMemo> memo_;  // its first memoCount_ entries; the rest keep their lists for reuse
  size_t memoCount_ = 0;
  Ref<GameObject> memoSlide_;  // the slide the memo is of
  uint64_t memoVersion_ = 0;   // and the scene's structure version it was found at
  float laneSpacing_ = 1.2f;
  int searchCooldown_ = 0;
};

}  // namespace flume
