/*
 * Shrinks a fill toward its left edge as the time runs out and makes it blink near the end,
 * starting over each time it is enabled.
 */
#include "ui/PowerupTimerBar.h"

#include <algorithm>
#include <cmath>

#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/PortableMath.h"

namespace flume {

void PowerupTimerBar::OnEnable() {
  elapsed_ = 0;
  // Measured only once, because Apply overwrites the size: measuring again would take a shrunken
  // bar for the full width.
  if (!measured_) {
    if (GameObject* f = fill.get()) {
      if (auto* rect = f->GetComponent<UIRect>()) {
        fullWidth_ = rect->size.x;
        leftX_ = f->transform().localPosition().x - fullWidth_ / 2;
        measured_ = true;
      }
      if (auto* img = f->GetComponent<Image>()) baseAlpha_ = img->color.w;
    }
  }
  Apply();
}

void PowerupTimerBar::Update() {
  elapsed_ += Time::deltaTime();
  Apply();
}

float PowerupTimerBar::fraction() const {
  if (duration <= 0) return 0;
  return std::clamp(1.0f - elapsed_ / duration, 0.0f, 1.0f);
}

void PowerupTimerBar::Apply() {
  GameObject* f = fill.get();
  if (!f || !measured_) return;
  const float frac = fraction();
  if (auto* rect = f->GetComponent<UIRect>()) rect->size.x = fullWidth_ * frac;
  Vec3 p = f->transform().localPosition();
  // Moves the centre so the left edge stays put: with leftX_ -100 and width 200, half the time
  // left gives -100 + 50 = -50.
  p.x = leftX_ + fullWidth_ * frac / 2;
  f->transform().SetLocalPosition(p);
  if (auto* img = f->GetComponent<Image>()) {
    const float left = duration - elapsed_;
    img->color.w = left > 0 && left < blinkTime
                       ? baseAlpha_ * (0.45f + 0.55f * std::abs(math::Cos(left * 9.0f)))
                       : baseAlpha_;
  }
}

}  // namespace flume
