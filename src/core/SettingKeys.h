#pragma once
// Every key the game keeps in the settings store. The store keeps these
// from any file, however many other keys it holds.

#include <string>
#include <vector>

namespace flume {

inline std::vector<std::string> GameSettingKeys() {
  return {"High Score", "Coins", "Sfx", "Mfx", "Help", "Character", "DidRate", "RateCount", "FirstTime",
          "SSNUM"};
}

}  // namespace flume
