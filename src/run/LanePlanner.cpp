#include "run/LanePlanner.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace flume {

namespace {

constexpr float kInfinite = std::numeric_limits<float>::infinity();
constexpr float kTooTight = 1000;   // a change the rider cannot finish in time
constexpr float kSideLane = 0.05f;  // the middle reaches both sides in one lean
// A power-up is worth one lean to take, and two to keep out of.
constexpr float kSeekPull = -1.5f;
constexpr float kAvoidPush = 2.5f;
constexpr float kDefaultSpeed = 8;  // before the rider's speed is known

}  // namespace

LaneChoice ChooseLane(const LaneSituation& s) {
  const float speed = s.speed > 0.5f ? s.speed : kDefaultSpeed;
  // Scratch kept between calls: the autopilot asks every frame.
  thread_local std::vector<const SlotAhead*> slots;
  thread_local std::vector<std::array<int, kLaneCount>> from;
  slots.clear();
  bool walled = false;  // a slot ahead has no free lane at all
  for (const SlotAhead& slot : s.slots) {
    if (slot.ahead <= -kAlongside || slot.ahead >= kLookAhead) continue;
    if (!slot.blocked[0] || !slot.blocked[1] || !slot.blocked[2]) {
      slots.push_back(&slot);
      continue;
    }
    // Nothing gets through it: plan up to it, and say so.
    walled = true;
    break;
  }
  if (slots.empty()) return {s.lane, !walled, walled};

  // Cheapest way through the slots ahead: lanes moved, with a change that
  // cannot be finished between two slots priced out, and a small pull
  // towards (or away from) power-ups and the middle.
  std::array<float, kLaneCount> cost{};
  from.assign(slots.size(), {});
  float prevAhead = 0;  // the rider itself is the start
  for (size_t i = 0; i < slots.size(); ++i) {
    const SlotAhead& slot = *slots[i];
    // Room to lean in: from clearing the slot before (or from here) to
    // reaching this one.
    const float room = slot.ahead - prevAhead - (i == 0 ? kAlongside : 2 * kAlongside);
    const float seconds = room / speed;
    std::array<float, kLaneCount> next{};
    for (int l = 0; l < kLaneCount; ++l) {
      next[l] = kInfinite;
      if (slot.blocked[l]) continue;
      float bias = l == 1 ? 0 : kSideLane;
      if (slot.powerup[l]) bias += s.powerups == PowerupChoice::Seek ? kSeekPull : kAvoidPush;
      for (int p = 0; p < kLaneCount; ++p) {
        const float before = i == 0 ? (p == s.lane ? 0 : kInfinite) : cost[p];
        if (before == kInfinite) continue;
        const int moves = std::abs(l - p);
        float c = before + static_cast<float>(moves) + bias;
        if (moves > 0 && seconds < kLaneChangeSeconds * static_cast<float>(moves)) c += kTooTight;
        if (c < next[l]) {
          next[l] = c;
          from[i][l] = p;
        }
      }
    }
    cost = next;
    prevAhead = slot.ahead;
  }

  int last = 0;
  for (int l = 1; l < kLaneCount; ++l)
    if (cost[l] < cost[last]) last = l;
  const bool reachable = !walled && cost[last] < kTooTight;
  int lane = last;
  for (size_t i = slots.size() - 1; i > 0; --i) lane = from[i][lane];
  return {lane, reachable, walled};
}

}  // namespace flume
