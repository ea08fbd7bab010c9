/*
 * Wiggles a button with delayed tweens that are all started at once for each rock. ButtonAnimation
 * plays one rock, counts it off in animCount and starts itself again, after 0.6 s within a burst
 * or after the set delay when the burst is done.
 */
#include "ui/ButtonAnimationScript.h"

namespace flume {

namespace {

void ScaleTo(GameObject& o, float s, float duration, float after) {
  Tween::Start(o, TweenSpec{.kind = TweenKind::Scale,
                            .target = Vec3(s),
                            .duration = duration,
                            .delay = after,
                            .ease = Ease::Linear});
}

// Turns the world z angle only; x and y stay as they are.
void RockTo(GameObject& o, float z, float duration, float after) {
  Tween::Start(o, TweenSpec{.kind = TweenKind::Rotate,
                            .target = Vec3(0, 0, z),
                            .local = false,
                            .axisX = false,
                            .axisY = false,
                            .axisZ = true,
                            .duration = duration,
                            .delay = after,
                            .ease = Ease::Linear});
}

}  // namespace

void ButtonAnimationScript::Start() { StartSequence(ButtonAnimation(delay)); }

Sequence ButtonAnimationScript::ButtonAnimation(float _delay) {
  co_await Wait(_delay);
  GameObject& self = gameObject();
  if (animCount == 3) ScaleTo(self, 1.05f, 0.15f, 0);
  // One rock of 0.6 s: left, across to the right, back upright.
  RockTo(self, -3.5f, 0.15f, 0);
  // The delays chain the three turns: 0 to 0.15 s, 0.15 to 0.45 s, 0.45 to 0.6 s.
  RockTo(self, 3.5f, 0.3f, 0.15f);
  RockTo(self, 0, 0.15f, 0.45f);
  --animCount;
  float next = 0.6f;
  if (animCount <= 0) {
    animCount = 3;
    // Reached on the third rock, as animCount goes 3, 2, 1, 0. The shrink shares its timing with
    // the last turn, so both end at 0.6 s.
    ScaleTo(self, 1, 0.15f, 0.45f);
    next = delay;
  }
  StartSequence(ButtonAnimation(next));
}

}  // namespace flume
