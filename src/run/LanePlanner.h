#pragma once
// Which lane to ride now, given the hurdle slots ahead as the autopilot sees
// them. Lanes are as the rider sees them: 0 left, 1 middle, 2 right, the
// leans Left, Straight and Right. A pure function, so that the choice can be
// tested without a scene.

#include <array>
#include <vector>

namespace flume {

inline constexpr int kLaneCount = 3;

enum class PowerupChoice { Seek, Avoid };

struct SlotAhead {
  float ahead = 0;                       // distance along the rider's heading; < 0: behind
  std::array<bool, kLaneCount> blocked{};  // a hurdle stands in that lane
  std::array<bool, kLaneCount> powerup{};  // a power-up floats in that lane
};

struct LaneSituation {
  int lane = 1;           // the lane the rider is in (or on its way to)
  float speed = 0;        // units per second; 0 when unknown
  std::vector<SlotAhead> slots;  // sorted by `ahead`, nearest first
  PowerupChoice powerups = PowerupChoice::Seek;
};

struct LaneChoice {
  int lane = 1;           // the lane to be in now
  bool reachable = true;  // false: every plan ahead ends in a hit
  bool walled = false;    // a slot ahead has no free lane at all
};

// A slot nearer than this (ahead or behind) is alongside: leaning now would
// sweep the rider into it, so the lane is held while one is.
inline constexpr float kAlongside = 1.0f;
// Seconds a lean needs to carry the rider across one lane, with a margin
// for the lean's ease.
inline constexpr float kLaneChangeSeconds = 0.25f;
// How far ahead the plan looks.
inline constexpr float kLookAhead = 60.0f;

LaneChoice ChooseLane(const LaneSituation& s);

}  // namespace flume
