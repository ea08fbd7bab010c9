/*
 * Start launches one delayed sequence, which destroys the object tagged "Music" itself because
 * that object is marked to survive scene loads.
 */
#include "ui/LoadingScript.h"

#include "ads/AdsManager.h"
#include "core/Constansts.h"

namespace flume {

void LoadingScript::Start() {
  if (GameObject* o = Objects::Find("AdsManager")) adsManager = o->GetComponent<AdsManager>();
  StartSequence(LoadLevel());
}

Sequence LoadingScript::LoadLevel() {
  co_await Wait(kWaitSeconds);
  if (GameObject* music = Objects::FindWithTag("Music")) Objects::Destroy(music);
  Scenes::Load(Constansts::SceneToLoad);
}

}  // namespace flume
