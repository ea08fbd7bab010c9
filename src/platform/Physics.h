#pragma once
// Volumes, the rider's kinematic body with trigger reports, and dynamic
// bodies, on Bullet.

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/GameObject.h"

namespace flume {

enum class VolumeShape { Box, Sphere, Capsule };

// Writes to any volume's shape settings, counted: the physics world looks at
// the volumes that stand still only when this has grown.
inline std::atomic<uint64_t> g_volumeSettingWrites{0};

// A shape setting of a volume, read like the value it holds. Writing it makes
// the next physics step look at every volume's settings again.
template <class T>
class VolumeSetting {
 public:
  VolumeSetting(T v) : value_(v) {}  // NOLINT: reads and writes like a T
  VolumeSetting(const VolumeSetting&) = default;
  VolumeSetting& operator=(const T& v) {
    value_ = v;
    g_volumeSettingWrites.fetch_add(1, std::memory_order_relaxed);
    return *this;
  }
  VolumeSetting& operator=(const VolumeSetting& o) { return *this = o.value_; }
  operator const T&() const { return value_; }  // NOLINT
  const T& get() const { return value_; }

 private:
  T value_;
};

// A volume following its object's world transform (mirrored scale included).
// Only volumes active in the hierarchy exist.
class Collider : public Component {
 public:
  VolumeSetting<VolumeShape> shape = VolumeShape::Box;
  VolumeSetting<Vec3> center = Vec3(0);
  VolumeSetting<Vec3> size = Vec3(1);   // box
  VolumeSetting<float> radius = 0.5f;   // sphere, capsule
  VolumeSetting<float> height = 2.0f;   // capsule, along its object's y axis, caps included
  VolumeSetting<bool> isTrigger = false;

  std::unique_ptr<Component> Clone() const override {
    auto c = std::make_unique<Collider>(*this);
    c->physicsHandle = nullptr;
    return c;
  }
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Engine bookkeeping.
  void* physicsHandle = nullptr;
};

// Marks the rider: the volumes under this object belong to it. When one of
// them starts to overlap a trigger volume, the scripts on this object get
// OnTriggerEnter with the trigger's object, once per (volume, trigger) pair,
// again only after the pair has separated.
class KinematicBody : public Component {
 public:
  // While one of its trigger entries is being reported: where this object was
  // when the volumes met, as the sweep found it (after a long frame that can
  // lie well short of where the object is now). Otherwise where it is now.
  // (The sweep that finds that place runs when this is first asked, not for
  // every entry: most reports never ask.)
  Vec3 contactPosition() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Engine bookkeeping.
  bool reporting = false;
  mutable Vec3 contactAt{0};
  mutable void* reportedMeeting = nullptr;  // its place, until worked out
};

// A dynamic body with mass and gravity; it drives its object's transform.
class Rigidbody : public Component {
 public:
  float mass = 1;
  bool useGravity = true;
  bool constrained = false;  // freeze all motion
  Vec3 velocity{0};
  Vec3 angularVelocity{0};  // radians per second, capped at 7

  // The force acts for one physics step of 0.02 s, linear and angular.
  void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void* physicsHandle = nullptr;
};

// The physics world; the engine owns one.
class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Moves dynamic bodies, then reports trigger entries for kinematic bodies
  // (swept from their previous pose, so nothing is missed at speed).
  void Step(float dt);

  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  // Makes up to `budget` records of removed volumes ready for the next ones
  // (housekeeping, away from the frames that add volumes by the dozen); how
  // many it made.
  size_t RenewSpareVolumes(size_t budget);
  void AddBody(KinematicBody& b);
  void RemoveBody(KinematicBody& b);
  void AddRigidbody(Rigidbody& r);
  void RemoveRigidbody(Rigidbody& r);
  // An object moved from under `from` to under `to` (null: a root). The
  // volumes below it belong to the nearest kinematic body above them and to
  // any dynamic body above them: which body owns which volume is looked at
  // again unless the chains above both places have the same ones.
  void OnHierarchyChanged(const GameObject* from, const GameObject* to);
  // The world placement of an object with volumes changed (Transform tells):
  // its volumes are brought up to date at the next step. The others are not
  // looked at. `turnedInPlace`: only the object's own rotation changed; a
  // standing trigger sphere about its origin then keeps its place and box,
  // and its pose is brought up to date only when a query needs it. True when
  // such a volume was left out: its transform must report its next change.
  bool OnVolumesMoved(void* volumeList, bool turnedInPlace = false);
  // How many volumes the last step brought up to date (or looked at, when it
  // had to look at them all).
  size_t volumesSyncedLastStep() const;

  static constexpr float kFixedStep = 0.02f;
  static constexpr float kMaxAngularSpeed = 7;
  Vec3 gravity{0, -9.81f, 0};

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace flume
