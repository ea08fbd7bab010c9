/*
 * Awake applies the frame pacing and keeps the screen awake, then Start begins the one timed
 * sequence that leaves for the main menu.
 */
#include "ui/MainLoadingScene.h"

namespace flume {

void MainLoadingScene::Awake() {
  // Process-wide until the application ends.
  Application::SetVSyncCount(0);
  Application::SetTargetFrameRate(60);
  Application::SetSleepTimeout(Application::kNeverSleep);
}

void MainLoadingScene::Start() {
  Application::SetSleepTimeout(Application::kNeverSleep);
  StartSequence(LoadScene());
}

Sequence MainLoadingScene::LoadScene() {
  co_await Wait(3);
  Scenes::Load("MainMenu");
}

}  // namespace flume
