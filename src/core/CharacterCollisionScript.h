#pragma once
// The rider's contact with the world. Every time one of the rider's volumes
// starts to overlap a trigger volume, the volume's name and tag say what it
// is: a slide marker (spawn the next patch, switch onto its path, remove a
// finished patch), a coin activator, a coin, a hurdle or a power-up. A hurdle
// is thrown aside under Flash or Shield and otherwise crashes the rider; the
// crash, the game over two seconds later and the continue after a watched
// video live here as well.

#include <string>

#include "platform/Api.h"

namespace flume {

class AdsManager;
class CharacterInputScript;
class GameManagerScript;
class PowerupHandlerScript;

class CharacterCollisionScript : public Script {
 public:
  Ref<GameObject> character;  // the visible character with its animator
  Ref<GameObject> nextPath;   // the newest patch's path, until the switch marker
  Ref<Text> coinsText;        // the run's coin counter, always a decimal integer
  Ref<GameObject> gamePlayUI;
  Ref<GameObject> levelFailedDialog;
  // The continue-by-video dialog's scene object; only activated from here,
  // so the run does not need the dialog's script type.
  Ref<GameObject> watchAdDialogScript;
  Ref<CharacterInputScript> characterInputManager;
  std::string crashAudio;
  std::string hitAudio;
  std::string coinAudio;
  Ref<GameObject> particles;  // the running effect, hidden during a crash
  Template waterSplash;
  Ref<GameManagerScript> gameManager;
  Ref<PathMover> _pathMover;
  Ref<GameObject> collidedHurdle;
  Ref<PowerupHandlerScript> powerupHandler;
  int32_t videoAdCount = 0;  // game-over sequences run in this scene
  Ref<AdsManager> adsManager;
  Ref<AudioSource> _audioSource;

  static constexpr float kHurdleReach = 1.5f;
  static constexpr float kHurdleMass = 200;
  static constexpr float kPushStrength = 35000;
  static constexpr float kHurdleLifeSeconds = 3;
  static constexpr float kGameOverDelay = 2;

  std::string TypeName() const override { return "CharacterCollisionScript"; }
  const MessageTable& Messages() const override;
  void Awake() override;
  void OnTriggerEnter(GameObject& other) override;

  void SwitchPath();
  void ThrowHurdle(GameObject& hurdle);
  void ShowCrash(GameObject& hurdle);
  Sequence GameOver();
  void ShowLevelFailedDialog();
  void ContinueFromCrash();

  // Sideways part of the push a hurdle gets, by its lane and the rider's lean.
  float LateralOffset(const GameObject& hurdle) const;

 private:
  void CollectCoin(GameObject& coin);
  void Splash(const GameObject& hurdle);
  void Knock(GameObject& hurdle, float lift, float forward);
};

}  // namespace flume
