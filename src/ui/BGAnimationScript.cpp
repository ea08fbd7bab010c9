/*
 * Pans background images in turn, with child 0 drawn at the back. AnimateBg moves the selected
 * child by a tween whose completion message calls Fade; Fade fades that child, has SetNextBg
 * prepare child 0 and starts AnimateBg again, which selects it. animNum carries the direction from
 * SetNextBg to that next pan.
 */
#include "core/Messages.h"
#include "ui/BGAnimationScript.h"

namespace flume {

const MessageTable& BGAnimationScript::Messages() const {
  static const MessageTable t{On(messages::kFade, &BGAnimationScript::Fade)};
  return t;
}

void BGAnimationScript::Start() {
  // Counts picture 0 as already shown, so the first GetBg picks another if there is one.
  bgNum = 0;
  StartSequence(AnimateBg(1));
}

void BGAnimationScript::SetDoFade(GameObject* image, bool value) {
  if (!image) return;
  if (auto* a = image->GetComponent<Animator>()) a->SetBool("doFade", value);
}

Sequence BGAnimationScript::AnimateBg(float delay) {
  co_await Wait(delay);
  Ref<GameObject> previous;
  GameObject& self = gameObject();
  if (self.childCount() == 0) co_return;
  if (selectedBg) {
    previous = selectedBg;
    selectedBg = self.child(0);  // the image behind
  } else {
    selectedBg = self.child(self.childCount() - 1);  // first pan: the front image
  }
  const Vec3 target = GetTargetPosition();
  GameObject* bg = selectedBg.get();
  // Undoes the fade of an earlier turn, or the image would pan unseen.
  SetDoFade(bg, false);
  if (auto* img = bg->GetComponent<Image>()) img->color = Vec4(1, 1, 1, 1);
  // A zero or negative speed would never arrive; it cannot make a pan.
  if (speed > 0)
    Tween::Start(*bg, TweenSpec{.kind = TweenKind::Move,
                                .target = target,
                                .local = true,
                                .speed = speed,
                                .ease = Ease::Linear,
                                .completeMessage = messages::kFade,
                                .completeTarget = Ref<GameObject>(&self)});
  // The previous image stays in front while it fades, then becomes child 0 for SetNextBg to reuse.
  // A pan must outlast this half second, or Fade would find the panning image itself at child 0.
  co_await Wait(0.5);
  if (GameObject* p = previous.get()) {
    p->SetSiblingIndex(0);  // drawn behind the others
    SetDoFade(p, false);
  }
}

void BGAnimationScript::Fade() {
  SetDoFade(selectedBg.get(), true);
  SetNextBg();
  StartSequence(AnimateBg(0.5f));
}

void BGAnimationScript::SetNextBg() {
  animNum = GetAnimNum();
  GameObject* behind = gameObject().child(0);
  if (!behind) return;
  // Starts opposite its target: with a movement of 100, direction 1 runs from x 100 to -100.
  behind->transform().SetLocalPosition(-GetTargetPosition());
  const Sprite next = GetBg();
  if (auto* img = behind->GetComponent<Image>()) img->sprite = next;
}

int BGAnimationScript::GetAnimNum() {
  int n;
  do {
    n = Random::Range(1, 5);
  } while (n == animNum);
  return n;
}

Vec3 BGAnimationScript::GetTargetPosition() const {
  switch (animNum) {
    case 1: return Vec3(-positionXMovement, 0, 0);
    case 2: return Vec3(positionXMovement, 0, 0);
    case 3: return Vec3(0, -positionYMovement, 0);
    // Covers 4 and also 0, the value before the first draw.
    default: return Vec3(0, positionYMovement, 0);
  }
}

Sprite BGAnimationScript::GetBg() {
  const int count = static_cast<int>(bgImages.size());
  // With fewer than two pictures no different one can be drawn: keep showing
  // what there is rather than drawing for ever.
  if (count == 0) return {};
  if (count == 1) {
    bgNum = 0;
    return bgImages[0];
  }
  int i;
  do {
    i = Random::Range(0, count);
  } while (i == bgNum);
  bgNum = i;
  return bgImages[static_cast<size_t>(i)];
}

}  // namespace flume
