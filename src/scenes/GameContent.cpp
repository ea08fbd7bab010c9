/*
 * Registers the assets first, then the level, the menus and the advert test screen.
 */
#include "scenes/GameContent.h"

#include "content/GameAssets.h"
#include "scenes/AdBridgeScene.h"
#include "scenes/LevelScene.h"
#include "scenes/MenuScenes.h"

namespace flume {

void RegisterGameContent() {
  RegisterGameAssets();
  RegisterLevelScene();
  RegisterMenuScenes();
  RegisterAdViewScene();
}

}  // namespace flume
