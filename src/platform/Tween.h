#pragma once
// Tweens of a scene object's position, rotation (Euler angles, each the
// shorter way round) or scale, on game time, while the object is active.
// A tween that starts running (when its delay ends) cancels every other
// running tween of the same kind on the same object: the newest wins.

#include <cstdint>
#include <string>

#include "platform/GameObject.h"

namespace flume {

enum class Ease { Linear, EaseOutExpo, EaseOutBack };
float Evaluate(Ease ease, float t);  // t in [0, 1]

enum class TweenKind { Move, Rotate, Scale };

struct TweenSpec {
  TweenKind kind = TweenKind::Move;
  Vec3 target{0};     // position, Euler angles in degrees, or scale
  bool local = true;  // local or world space (scale is always local)
  bool axisX = true, axisY = true, axisZ = true;  // others keep their start value
  float duration = 1;
  float speed = 0;    // units (or degrees) per second; when > 0 it replaces duration
  float delay = 0;
  Ease ease = Ease::Linear;
  std::string completeMessage;     // sent when the tween ends, if not empty
  Ref<GameObject> completeTarget;  // default: the tweened object
};

class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(uint64_t id) : id_(id) {}
  bool running() const;
  void Cancel();
  uint64_t id() const { return id_; }

 private:
  uint64_t id_ = 0;
};

namespace Tween {
TweenHandle Start(GameObject& obj, TweenSpec settings);
TweenHandle MoveLocal(GameObject& obj, Vec3 target, float duration, float delay = 0,
                      Ease ease = Ease::Linear);
TweenHandle RotateLocal(GameObject& obj, Vec3 eulerDegrees, float duration, float delay = 0,
                        Ease ease = Ease::Linear);
TweenHandle ScaleTo(GameObject& obj, Vec3 scale, float duration, float delay = 0,
                    Ease ease = Ease::Linear);
// Cancels every tween on the object (all kinds).
void CancelAll(GameObject& obj);
bool IsTweening(const GameObject& obj);
}  // namespace Tween

}  // namespace flume
