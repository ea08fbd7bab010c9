#pragma once
// The board of best runs (the main menu's Scores where the device has no
// online leaderboard): fills its rows from the runs kept on this device each
// time it opens.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Api.h"

namespace flume {

class ScoresBoardScript : public Script {
 public:
  // One row a place, each with the texts "Rank", "Score", "Rider" and "Date".
  std::vector<Ref<GameObject>> rows;
  Ref<GameObject> empty;                // shown while no run has been kept
  std::vector<std::string> riderNames;  // by rider number

  std::string TypeName() const override { return "ScoresBoardScript"; }
  void OnEnable() override { Refresh(); }
  void Refresh();

  // The day a run ended, in the player's time zone: 2026-12-23.
  static std::string Day(int64_t when);
};

}  // namespace flume
