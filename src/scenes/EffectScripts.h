#pragma once
// Tiny presentation scripts of the scene data: spinning pick-ups, the
// short-lived water splash and the rider's pulsing spray. All run on game
// time, so they stand still while the game is paused.

#include "platform/Api.h"

namespace flume {

// Turns its object about its own up axis.
class SpinScript : public Script {
 public:
  float degreesPerSecond = 120;
  std::string TypeName() const override { return "SpinScript"; }
  std::unique_ptr<Component> Clone() const override { return std::make_unique<SpinScript>(*this); }
  void Update() override;

 private:
  EulerMemo turn_;
};

// A splash that grows, fades and removes itself after `lifetime` seconds, so
// splashes never pile up in the scene.
class SplashEffectScript : public Script {
 public:
  float lifetime = 1.0f;
  float growth = 1.6f;  // scale reached at the end of the lifetime
  std::string TypeName() const override { return "SplashEffectScript"; }
  void Start() override;
  void Update() override;

 private:
  float age_ = 0;
  bool scheduled_ = false;
};

// Breathes its object's scale around its starting scale (the rider's spray).
class PulseScript : public Script {
 public:
  float amount = 0.18f;  // relative scale change
  float speed = 9;       // radians per second
  float phase = 0;
  std::string TypeName() const override { return "PulseScript"; }
  void Start() override;
  void Update() override;

 private:
  Vec3 base_{1};
  float t_ = 0;
};

}  // namespace flume
