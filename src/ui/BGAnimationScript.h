#pragma once
// Keeps a screen's background alive: the front picture pans in one of four
// directions and fades out while the one behind it, given a new picture and
// placed on the opposite side, pans across in a new direction and comes to
// the front. Never the same direction or the same picture twice in a row.
//
// The scene object holds the background images as children (at least two),
// each with an Image and an Animator whose boolean "doFade" fades it out.

#include <vector>

#include "platform/Api.h"

namespace flume {

class BGAnimationScript : public Script {
 public:
  std::vector<Sprite> bgImages;    // the pictures to choose from
  float positionXMovement = 0;     // pan offset of the horizontal directions
  float positionYMovement = 0;     // pan offset of the vertical directions
  float speed = 0;                 // pan speed, local units per second
  int bgNum = 0;                   // index of the picture shown last
  int animNum = 0;                 // current direction, 1 to 4 (0 before the first draw)
  Ref<GameObject> selectedBg;      // the image panning now

  std::string TypeName() const override { return "BGAnimationScript"; }
  const MessageTable& Messages() const override;
  void Start() override;

  Sequence AnimateBg(float delay);
  void Fade();
  void SetNextBg();
  int GetAnimNum();
  Vec3 GetTargetPosition() const;
  Sprite GetBg();

 private:
  static void SetDoFade(GameObject* image, bool value);
};

}  // namespace flume
