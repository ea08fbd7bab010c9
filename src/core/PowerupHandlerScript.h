#pragma once
// The rider's power-ups: Flash (speed 30, hurdles are thrown aside), Magnet
// (coins fly to the rider) and Shield (hurdles are thrown aside). Each has its
// own flag, timer element, visual and timed sequence, so they overlap freely.

#include <string>

#include "platform/Api.h"

namespace flume {

class PowerupHandlerScript : public Script {
 public:
  Ref<GameObject> flashPowerTimer;
  Ref<GameObject> magnetPowerTimer;
  Ref<GameObject> shieldPowerTimer;
  Ref<GameObject> magnet;  // the magnet field volume
  Ref<GameObject> flashModel;
  Ref<GameObject> magnetModel;
  Ref<GameObject> shieldModel;
  bool isFlash = false;
  bool isMagnet = false;
  bool isShield = false;
  float origionalSpeed = 0;  // the path mover's speed before the Flash chain began
  Ref<PathMover> _pathMover;
  float powerupTimer = 6;  // duration of the sequence being started
  SequenceHandle flashSequence;
  SequenceHandle magnetSequence;
  SequenceHandle shieldSequence;

  static constexpr float kFlashSpeed = 30;
  static constexpr float kFlashSeconds = 3.3f;
  static constexpr float kDefaultSeconds = 6;

  std::string TypeName() const override { return "PowerupHandlerScript"; }
  void Start() override;

  // Called with the picked-up power-up object's name.
  void PowerupCollected(const std::string& powerName);
  // Called at the start of a crash.
  void Crashed();

  Sequence FlashTimer();
  Sequence MagnetTimer();
  Sequence ShieldTimer();
};

}  // namespace flume
