/*
 * Turns the start of each trigger contact into a game effect, chosen by the other object's name
 * first and its tag after that. Slide markers keep a relay going: one asks the run manager for a
 * patch and stores its path in nextPath, a later one moves the rider onto that path and empties
 * the field. A hurdle is either knocked away or starts the crash, which pauses the mover, raises
 * the shared run flags and leads through a delayed sequence to a dialog. ContinueFromCrash takes
 * those steps back when its message arrives.
 */
#include "core/CharacterCollisionScript.h"

#include <charconv>

#include "ads/AdsManager.h"
#include "core/CharacterInputScript.h"
#include "core/Constansts.h"
#include "core/FollowScript.h"
#include "core/GameManagerScript.h"
#include "core/Messages.h"
#include "core/PowerupHandlerScript.h"
#include "core/StoredSettings.h"

namespace flume {

namespace {

// Case matters: "coin (3)" contains "coin", "Coin" does not.
bool Contains(const std::string& s, const char* word) { return s.find(word) != std::string::npos; }

void Show(const Ref<GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}

// A whole decimal integer, or nothing.
bool ParseInt(const std::string& text, int& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  // Both tests are needed: "12a" parses without an error but stops before the end. The number read
  // so far is in out even then.
  return ec == std::errc() && p == end;
}

AudioSource* GamePlaySound() {
  GameObject* o = Objects::Find("GamePlaySound");
  return o ? o->GetComponent<AudioSource>() : nullptr;
}

}  // namespace

const MessageTable& CharacterCollisionScript::Messages() const {
  static const MessageTable t{On(messages::kContinueFromCrash, &CharacterCollisionScript::ContinueFromCrash)};
  return t;
}

void CharacterCollisionScript::Awake() {
  _pathMover = gameObject().GetComponent<PathMover>();
  powerupHandler = gameObject().GetComponent<PowerupHandlerScript>();
  _audioSource = gameObject().GetComponent<AudioSource>();
  if (GameObject* ads = Objects::Find("AdsManager")) adsManager = ads->GetComponent<AdsManager>();
}

// Each branch returns, so the order of the tests decides when an object's name and tag would fit
// more than one.
void CharacterCollisionScript::OnTriggerEnter(GameObject& other) {
  const std::string& name = other.name();
  const std::string& tag = other.tag();

  if (name == "SlideSpawnCheck") {
    Objects::Destroy(&other);
    // A path still waiting in nextPath is reused, so a second spawn marker before the switch does
    // not lay another patch.
    if (!nextPath && gameManager) nextPath = gameManager->SpawnSlide();
    // A long frame can carry the rider past its path's end before the
    // switch marker is met: the mover then rides straight on along this one.
    if (_pathMover && nextPath) _pathMover->SetNextPath(nextPath.get());
    return;
  }
  if (name == "SlideDestroyCheck") {
    Objects::Destroy(other.parent());
    return;
  }
  if (name == "PathSwitchCheck") {
    Objects::Destroy(&other);
    SwitchPath();
    return;
  }
  // The activator's own name is the index of the sibling to switch on: "2" activates child 2 of
  // their common parent.
  if (Contains(tag, "Coin Activator")) {
    int row = 0;
    if (ParseInt(name, row) && row >= 0 && other.parent())
      if (GameObject* r = other.parent()->child(static_cast<size_t>(row))) r->SetActive(true);
    return;
  }
  if (Contains(name, "coin")) {
    // A coin that already has a FollowScript is on its second contact and is collected now;
    // without this test it would be given another follower instead.
    if (!powerupHandler || !powerupHandler->isMagnet || other.HasComponent<FollowScript>()) {
      CollectCoin(other);
    } else {
      // Under the Magnet the coin flies to the rider and is collected when
      // the rider's body meets it.
      auto* follow = other.AddComponent<FollowScript>();
      if (characterInputManager && characterInputManager->characterBody)
        if (GameObject* capsule = characterInputManager->characterBody->FindChild("Capsule"))
          follow->target = &capsule->transform();
    }
    return;
  }
  if (tag == "Hurdle") {
    // Volumes of a leaning rider can brush a hurdle in a neighbouring lane.
    // The reach counts from where the rider met the hurdle, not from where a
    // long frame has carried it since.
    const auto* body = gameObject().GetComponent<KinematicBody>();
    const Vec3 at = body ? body->contactPosition() : transform().position();
    // A hurdle exactly 1.5 units away still counts. One dropped here is judged again only when
    // another overlap with it starts.
    if (glm::distance(at, other.transform().position()) > kHurdleReach) return;
    if (powerupHandler && (powerupHandler->isFlash || powerupHandler->isShield)) {
      ThrowHurdle(other);
    } else {
      // Kept for ContinueFromCrash, which removes this hurdle before the ride resumes.
      collidedHurdle = &other;
      if (Wired(_pathMover, *this, "_pathMover")) _pathMover->Pause(0);
      ShowCrash(other);
    }
    return;
  }
  if (tag == "Powerup") {
    // name refers into the other object, so the handler gets a copy that does not depend on it.
    const std::string powerName = name;
    if (SoundOn())
      if (auto* s = other.GetComponent<AudioSource>()) s->Play();
    if (Wired(powerupHandler, *this, "powerupHandler")) powerupHandler->PowerupCollected(powerName);
  }
}

void CharacterCollisionScript::CollectCoin(GameObject& coin) {
  if (SoundOn() && _audioSource) _audioSource->PlayOneShot(coinAudio);
  Objects::Destroy(&coin);
  if (coinsText) {
    int coins = 0;
    // The result is ignored on purpose of the default: text without a leading number leaves coins
    // at 0, and the counter then shows 1.
    ParseInt(coinsText->text, coins);
    coinsText->text = std::to_string(coins + 1);
  }
}

void CharacterCollisionScript::SwitchPath() {
  auto* mover = gameObject().GetComponent<PathMover>();
  if (!mover) return;
  // Already on it when a long frame ran the mover out of its path.
  if (!nextPath || mover->path() != nextPath.get()) {
    mover->moveToPath = true;
    mover->SetPath(nextPath.get());
  }
  // Emptying nextPath is what allows the next spawn marker to ask for a new patch.
  nextPath.reset();
}

// The lane is the sibling index of the hurdle's parent. In lane 1 the reported body roll decides:
// an upright 0 passes the first test and gives -0.3, a left lean near 340 fails it, passes the
// second and gives 0.3. Other lanes, and a hurdle without a parent, give 0.3.
float CharacterCollisionScript::LateralOffset(const GameObject& hurdle) const {
  const int lane = hurdle.parent() ? hurdle.parent()->siblingIndex() : -1;
  if (lane == 0) return -0.3f;
  if (lane == 1) {
    if (!characterInputManager) return 0;
    if (characterInputManager->GetIsSwipingLeft()) return -0.3f;
    if (characterInputManager->GetIsSwipingRight()) return 0.3f;
    return 0;
  }
  return 0.3f;
}

void CharacterCollisionScript::Splash(const GameObject& hurdle) {
  GameObject* splash = Objects::Instantiate(waterSplash, Vec3(0), QuatIdentity());
  if (!splash) return;
  // Attached beside the hurdle, not to it, so the splash stays at the place of the hit while the
  // hurdle flies off.
  splash->SetParent(hurdle.parent(), true);
  splash->transform().SetPosition(hurdle.transform().position());
}

// The push grows with the hurdle's local x and y. At local (0, 0, 0) in lane 0, a throw with lift
// 1.5 and forward 5 gives a force of (-10500, 52500, 175000).
void CharacterCollisionScript::Knock(GameObject& hurdle, float lift, float forward) {
  const Vec3 p = hurdle.transform().localPosition();
  const float a = LateralOffset(hurdle);
  Rigidbody* body = hurdle.GetComponent<Rigidbody>();
  if (!body) {
    body = hurdle.AddComponent<Rigidbody>();
    body->mass = kHurdleMass;
    body->constrained = false;
    body->useGravity = true;
  }
  body->AddForceAtPosition(kPushStrength * Vec3(p.x + a, p.y + lift, forward), Vec3(0, 0, 1));
  Objects::Destroy(&hurdle, kHurdleLifeSeconds);
}

void CharacterCollisionScript::ThrowHurdle(GameObject& hurdle) {
  // Knock adds the Rigidbody, which serves as the mark.
  if (hurdle.HasComponent<Rigidbody>()) return;  // thrown before
  Splash(hurdle);
  if (SoundOn() && _audioSource) _audioSource->PlayOneShot(hitAudio);
  Knock(hurdle, 1.5f, 5);
}

void CharacterCollisionScript::ShowCrash(GameObject& hurdle) {
  // Further hurdle contacts during a crash must not start a second GameOver sequence.
  if (Constansts::isCrashed) return;
  Show(particles, false);
  if (Wired(powerupHandler, *this, "powerupHandler")) powerupHandler->Crashed();
  if (SoundOn() && _audioSource) _audioSource->PlayOneShot(crashAudio);
  Debug::Log("Death 角色死亡");
  if (character)
    if (auto* animator = character->GetComponentInChildren<Animator>()) animator->SetBool("Death", true);
  Splash(hurdle);
  // From here CharacterInputScript::Update returns early, which freezes lean and speed until the
  // flag is cleared.
  Constansts::isCrashed = true;
  Constansts::isNeutral = true;
  Show(gamePlayUI, false);
  Knock(hurdle, 1.35f, 1);
  if (SoundOn() && _audioSource) _audioSource->Play();
  // The gameplay music stops whatever the sound setting.
  if (AudioSource* music = GamePlaySound()) music->Stop();
  StartSequence(GameOver());
}

Sequence CharacterCollisionScript::GameOver() {
  co_await Wait(kGameOverDelay);
  Constansts::isGameOver = true;
  // The video continue is offered at the first game over of the scene only.
  if (adsManager && adsManager->IsVideoNetworkAdAvailable() && videoAdCount <= 0)
    Show(watchAdDialogScript, true);
  else
    ShowLevelFailedDialog();
  // Counted in both branches: if no video was available the first time, later game overs show the
  // level-failed dialog too.
  ++videoAdCount;
}

void CharacterCollisionScript::ShowLevelFailedDialog() { Show(levelFailedDialog, true); }

// videoAdCount is left alone, so the next crash ends in the level-failed dialog.
void CharacterCollisionScript::ContinueFromCrash() {
  if (collidedHurdle) Objects::Destroy(collidedHurdle.get());
  Show(particles, true);
  if (auto* input = gameObject().GetComponent<CharacterInputScript>()) input->Reset();
  if (Wired(_pathMover, *this, "_pathMover")) _pathMover->Resume();
  Constansts::isGameOver = false;
  Constansts::isCrashed = false;
  Constansts::isNeutral = false;
  Show(gamePlayUI, true);
  if (SoundOn())
    if (AudioSource* music = GamePlaySound()) music->Play();
}

}  // namespace flume
