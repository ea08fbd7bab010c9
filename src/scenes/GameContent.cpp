#include "scenes/GameContent.h"

#include "scenes/AdBridgeScene.h"
#include "content/ClipLengths.h"
#include "scenes/LevelScene.h"
#include "scenes/MenuScenes.h"

namespace flume {

void RegisterGameContent() {
  RegisterClipLengths();
  RegisterLevelScene();
  RegisterMenuScenes();
  RegisterAdViewScene();
}

}  // namespace flume
