#include "scenes/GameContent.h"

#include "scenes/ClipLengths.h"
#include "scenes/LevelScene.h"
#include "scenes/MenuScenes.h"

namespace flume {

void RegisterGameContent() {
  RegisterClipLengths();
  RegisterLevelScene();
  RegisterMenuScenes();
}

}  // namespace flume
