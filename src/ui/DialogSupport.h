#pragma once
// Small helpers shared by the in-run dialogs: the shared sound sources found
// by name (the sound switch is core/StoredSettings.h), and the slide tweens of a dialog's panel.

#include <string>
#include <string_view>

#include "core/StoredSettings.h"
#include "platform/Api.h"

namespace flume::dialogs {

using flume::SoundOn;

// The sound source of the active scene object with that name, or null.
inline AudioSource* SourceNamed(std::string_view name) {
  GameObject* o = Objects::Find(name);
  return o ? o->GetComponent<AudioSource>() : nullptr;
}

inline void Play(AudioSource* s) {
  if (s) s->Play();
}
inline void PlayOnce(AudioSource* s, const std::string& clip) {
  if (s && !clip.empty()) s->PlayOneShot(clip);
}

// Moves `panel` to local `target` (all axes).
inline TweenHandle SlideTo(GameObject* panel, Vec3 target, float duration, float delay,
                           std::string completeMessage = {}, GameObject* completeTarget = nullptr) {
  if (!panel) return {};
  return Tween::Start(*panel, TweenSpec{.kind = TweenKind::Move,
                                        .target = target,
                                        .local = true,
                                        .duration = duration,
                                        .delay = delay,
                                        .ease = Ease::EaseOutExpo,
                                        .completeMessage = std::move(completeMessage),
                                        .completeTarget = Ref<GameObject>(completeTarget)});
}

// Moves `panel`'s local y only; x and z keep their value.
inline TweenHandle SlideY(GameObject* panel, float y, float duration, float delay,
                          std::string completeMessage = {}, GameObject* completeTarget = nullptr) {
  if (!panel) return {};
  return Tween::Start(*panel, TweenSpec{.kind = TweenKind::Move,
                                        .target = Vec3(0, y, 0),
                                        .local = true,
                                        .axisX = false,
                                        .axisY = true,
                                        .axisZ = false,
                                        .duration = duration,
                                        .delay = delay,
                                        .ease = Ease::EaseOutExpo,
                                        .completeMessage = std::move(completeMessage),
                                        .completeTarget = Ref<GameObject>(completeTarget)});
}

// The slide whose completion message closes a dialog. It belongs to the
// opening that started it: a dialog left some other way while it runs (a
// button that deactivates it at once) drops it from OnDisable, or the slide,
// held while the dialog is inactive, would resume at the next opening and
// close that one. (Leaving by a scene load needs nothing: the engine stops a
// left scene's tweens.)
class ClosingSlide {
 public:
  void Start(TweenHandle h) { handle_ = h; }
  void Drop() {
    handle_.Cancel();
    handle_ = {};
  }

 private:
  TweenHandle handle_;
};

}  // namespace flume::dialogs
