#pragma once
// Sits on the root of every slide patch. Before the patch's first frame it
// decides which coin row of each coin group will show, which lanes of each
// hurdle slot get a hurdle and whether a lane gets a power-up. It also holds
// the offset at which the run manager lays the following patch.

#include <vector>

#include "platform/Api.h"

namespace flume {

class SlideScript : public Script {
 public:
  Ref<Transform> coins;    // children: coin groups (rows 0..n-2, activator last)
  Ref<Transform> hurdles;  // children: hurdle slots (lanes 0, 1, 2)
  std::vector<Template> powerupsTemplates;
  bool lowIntensityHurdles = false;
  Vec3 nextPatchPos{0};  // x and y are subtracted, z added, by the spawner
  int prevHurdleIndex = -1;

  std::string TypeName() const override { return "SlideScript"; }
  std::unique_ptr<Component> Clone() const override { return std::make_unique<SlideScript>(*this); }
  void RemapReferences(const CloneMap& map) override {
    map.Remap(coins);
    map.Remap(hurdles);
  }
  void Start() override;

  void ShowCoins();
  void ShowHurdles();
  void ShowPowerups();
  // Lane 0, 1 or 2, or 3 for no hurdle; never the lane of the last hurdle.
  int GetHurdleIndex();

  // Scene time after which every slot gets a second chance of a hurdle.
  static constexpr double kDenseAfterSeconds = 30;
  static constexpr float kHurdleScale = 1.3f;
};

}  // namespace flume
