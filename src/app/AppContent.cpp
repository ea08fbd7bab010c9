// What a session registers on its engine: the game (scenes, templates and the
// run-state record for state dumps) when it is linked in, and the demo scene.

#include "app/DemoScene.h"
#include "app/Session.h"
#include "app/StateDump.h"
#include "core/Constansts.h"

#if __has_include("scenes/GameContent.h")
#include "scenes/GameContent.h"
#define FLUME_APP_HAS_GAME_CONTENT 1
#endif

namespace flume {

namespace {
nlohmann::ordered_json ConstanstsFields() {
  nlohmann::ordered_json j;
  j["isGameStarted"] = Constansts::isGameStarted;
  j["isGamePaused"] = Constansts::isGamePaused;
  j["isGameOver"] = Constansts::isGameOver;
  j["isCrashed"] = Constansts::isCrashed;
  j["SceneToLoad"] = std::string(Constansts::SceneToLoad);
  j["isFromGamePlay"] = Constansts::isFromGamePlay;
  j["adCount"] = Constansts::adCount;
  j["gamePlayAdCount"] = Constansts::gamePlayAdCount;
  j["isNeutral"] = Constansts::isNeutral;
  j["gameOverCount"] = Constansts::gameOverCount;
  return j;
}
}  // namespace

void RegisterAppContent() {
#ifdef FLUME_APP_HAS_GAME_CONTENT
  RegisterGameContent();
#endif
  SetConstanstsProvider(ConstanstsFields);
  RegisterDemoScene();
}

}  // namespace flume
