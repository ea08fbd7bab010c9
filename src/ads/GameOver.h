#pragma once
// Asks the advert bridge for an interstitial each time its object becomes
// active (a native advert instead on the OPPO store).

#include "platform/Api.h"

namespace flume {

class GameOver : public Script {
 public:
  std::string TypeName() const override { return "GameOver"; }
  void OnEnable() override;
};

}  // namespace flume
