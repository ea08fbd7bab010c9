#include "core/GameManagerScript.h"

#include "ads/AdsManager.h"
#include "core/CharacterInputScript.h"
#include "core/Constansts.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/ScoreScript.h"
#include "core/SlideScript.h"
#include "core/StoredSettings.h"
#include "platform/WaypointPath.h"

namespace flume {

namespace {
void Show(const Ref<GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

void GameManagerScript::Awake() {
  GameObject* obj = Objects::Find("AdsManager");
  if (!obj) {
    // A run entered without the main menu gets a facade of its own that
    // ends with the scene; the menu's copy is the one that survives loads.
    obj = Objects::Instantiate(Templates::Load("Prefabs/AdsManager"));
    if (obj) obj->SetName("AdsManager");
  }
  adsManager = obj ? obj->GetComponent<AdsManager>() : nullptr;
}

void GameManagerScript::Start() {
  ClearRunFlags();

  int32_t index = Settings::GetInt(keys::kCharacter, 0);
  if (index < 0 || static_cast<size_t>(index) >= characters.size() || !characters[index]) {
    // A stored index the scene does not have (an older build, a hand-edited
    // file): ride the first character rather than none.
    Diagnostic("stored \"Character\" " + std::to_string(index) + " is not one of the " +
               std::to_string(characters.size()) + " characters; using character 0");
    index = 0;
  }
  if (static_cast<size_t>(index) < characters.size() && characters[index]) {
    character = &characters[index]->gameObject();
    character->SetTag("Player");
    character->SetActive(true);
  } else {
    Diagnostic("the run manager has no character to ride");
  }
  if (scoreScript)
    scoreScript->characterInputManager = character ? character->GetComponent<CharacterInputScript>() : nullptr;

  float startDelay = kCountDownSeconds;
  if (Settings::GetInt(keys::kHelp, 0) != 0) {
    Show(countDown, true);
  } else {
    Settings::SetInt(keys::kHelp, 1);
    Show(help, true);
    StartSequence(StartCountDown(kHelpSeconds));
    startDelay = kHelpSeconds + kCountDownSeconds;
  }
  StartSequence(StartGame(startDelay));

  if (slide && slide->gameObject().childCount() > 0)
    currentSlidePatch = &slide->gameObject().child(0)->transform();
}

Sequence GameManagerScript::StartCountDown(float delay) {
  co_await Wait(delay);
  Show(help, false);
  Show(countDown, true);
}

Sequence GameManagerScript::StartGame(float delay) {
  co_await Wait(delay);
  Show(countDown, false);
  Show(gameplayUI, true);
  if (Camera* cam = Camera::main()) {
    Tween::MoveLocal(cam->gameObject(), kCameraRidePosition, kCameraSeconds, 0, Ease::Linear);
    Tween::RotateLocal(cam->gameObject(), kCameraRideEuler, kCameraSeconds, 0, Ease::Linear);
  }
  co_await Wait(kCameraSeconds);
  Constansts::isGameStarted = true;
  Objects::SendMessage(character.get(), messages::kRunCharacter);
}

void GameManagerScript::ChangeCamera() { Objects::SendMessage(character.get(), messages::kChangeCamera); }

int32_t GameManagerScript::GetRandomNumber() {
  int32_t index;
  do {
    // 0 two times in ten, else 1, 2 or 3 alike.
    index = Random::Range(0, 10) > 7 ? 0 : Random::Range(1, 4);
  } while (index == prevPatchNum);
  return index;
}

GameObject* GameManagerScript::SpawnSlide() {
  const int32_t index = GetRandomNumber();
  if (static_cast<size_t>(index) >= slidePatches.size() || !currentSlidePatch || !slide) {
    Diagnostic("SpawnSlide: the slide, its newest patch or patch template " + std::to_string(index) +
               " is missing");
    return nullptr;
  }
  Transform& newest = *currentSlidePatch;
  const Vec3 c = newest.localPosition();
  const auto* info = newest.gameObject().GetComponent<SlideScript>();
  const Vec3 n = info ? info->nextPatchPos : Vec3(0);
  // x and y are subtracted, z added; the offset is not turned with the patch.
  const Vec3 position(c.x - n.x, c.y - n.y, c.z + n.z);

  GameObject* patch = Objects::Instantiate(slidePatches[static_cast<size_t>(index)], Vec3(0), QuatIdentity());
  if (!patch) return nullptr;
  // Its local placement is set below in full: nothing of the world one to keep.
  patch->SetParent(&slide->gameObject(), false);
  Transform& t = patch->transform();
  t.SetLocalPosition(position);
  // Every patch takes the rotation of the newest one, so none accumulates.
  t.SetLocalEulerAngles(newest.localEulerAngles());
  t.SetLocalScale(Vec3(1));
  patch->SetActive(true);
  if (index == 3) t.SetLocalScale(Vec3(-1, 1, 1));  // template 3 is always laid mirrored
  prevPatchNum = index;
  currentSlidePatch = &t;
  return FindWaypointPath(*patch);
}

}  // namespace flume
