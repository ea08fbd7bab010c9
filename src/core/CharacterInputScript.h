#pragma once
// Steering of the rider: swipes and the keys "a", "d", "s" pick one of three
// lean states (straight, left, right). A lean rolls the body 20 degrees and
// the tube 22 degrees, both eased every frame, and drives the rider's and the
// camera rig's animators. Also ramps the path mover's speed up to 15, starts
// the rider on "RunCharacter" and answers speed and lean queries.

#include <string>

#include "core/SwipeControl.h"
#include "platform/Api.h"

namespace flume {

class CharacterInputScript : public Script {
 public:
  Ref<GameObject> characterBody;  // leaned by its local rotation; child "Capsule" is the magnet target
  Ref<GameObject> mainCamera;     // its parent is the camera holder
  Ref<GameObject> camera2;
  Ref<Transform> tube;
  Vec3 characterBodyRotAngles{0};  // target local Euler angles of the body; only z changes
  const float characterBodyTurn = 20;
  Vec3 tubeTurnRotAngles{0};  // target local Euler angles of the tube
  const float tubeTurn = 22;
  Ref<Transform> camerasHolder;
  Ref<Animator> _animator;        // "Start", "Left", "Right", "Death"
  Ref<Animator> _cameraAnimator;  // "Left", "Right"
  Ref<PathMover> _pathMover;
  bool isLeft = false;
  bool isRight = false;
  Ref<Transform> m_Transform;

  static constexpr float kLeanRate = 15;      // interpolation factor per second
  static constexpr float kTopSpeed = 15;      // the ramp stops once this is reached
  static constexpr float kSpeedRamp = 0.25f;  // speed gained per second below the top
  static constexpr float kStartDelay = 0.5f;  // from "RunCharacter" to moving

  std::string TypeName() const override { return "CharacterInputScript"; }
  const MessageTable& Messages() const override;
  void Start() override;
  void Update() override;

  void RunCharacter();
  void ChangeCamera();
  void PausePathMove();
  void ResumePathMove();
  float GetSpeed() const;
  bool GetIsSwipingLeft() const;
  bool GetIsSwipingRight() const;
  void Reset();

  void movePlayer(Swipe swipeDirection);
  void Left();
  void Right();
  void MoveLeft();
  void MoveRight();
  void MoveStraight();

  Sequence StartSliding();

 private:
  EulerMemo bodyLean_, tubeLean_;  // the lean targets, as rotations
  float BodyRoll() const;  // the body's local z angle in [0, 360)
};

}  // namespace flume
