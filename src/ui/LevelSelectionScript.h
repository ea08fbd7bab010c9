#pragma once
// The character selection ("SelectionScene" and "LevelSelection"): pressing
// and releasing a character button stores the rider, asks the advert bridge
// for its native advert and starts the run through the loading screen.

#include <optional>
#include <string_view>

#include "platform/Api.h"

namespace flume {

class AdsManager;

class LevelSelectionScript : public Script {
 public:
  Ref<GameObject> rateDialog;
  Ref<AudioSource> buttonSound;  // click sound
  Ref<AdsManager> adsManager;    // taken when the object is created, if "AdsManager" exists

  std::string TypeName() const override { return "LevelSelectionScript"; }
  const MessageTable& Messages() const override;
  void Awake() override;
  void Start() override;

  // Press and release handlers of the character buttons, with the button's image.
  void CharacterClicked(Image* buttonImage);
  void CharacterReleased(Image* buttonImage);
  void PlayClicked();
  void BackClicked();

  Sequence ShowRateDialog();

  // The character index a button name selects: its last character, a digit
  // 1 to 9, minus 1. Nothing for any other name.
  static std::optional<int> CharacterIndexFromName(std::string_view name);

 private:
  void ClickSound();
};

}  // namespace flume
