// What a session registers on its engine: the game (scenes, templates and the
// run-state record for state dumps) and the engine demo scene.

#include "run/DemoScene.h"
#include "run/Session.h"
#include "run/StateDump.h"
#include "core/Constansts.h"
#include "core/OptionSettings.h"
#include "core/StoredSettings.h"
#include "scenes/GameContent.h"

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

std::vector<std::string> AppSettingKeys() { return GameSettingKeys(); }

void ApplyStoredAppOptions(bool display) { options::ApplyStored(display); }
void StoreAppWindow(const ApplicationState& app) { options::StoreWindow(app); }
void StoreAppSettledRenderScale(const ApplicationState& app) { options::StoreSettledRenderScale(app); }

void RegisterAppContent() {
  RegisterGameContent();
  SetConstanstsProvider(ConstanstsFields);
  RegisterDemoScene();
}

}  // namespace flume
