/*
 * Reads the store platform from a static field in each update, so it needs no live bridge.
 */
#include "ads/plat.h"

#include "ads/AdEmpty.h"

namespace flume {

void plat::Start() { thisSceneObject = &gameObject(); }

void plat::Update() {
  GameObject* obj = thisSceneObject.get();
  if (!obj) {
    Debug::Log("获取不到游戏对象");
    return;
  }
  if (AdEmpty::CurrentPlateform() != AdEmpty::platformName::OPPO) {
    obj->SetActive(false);
    Debug::Log("成功设置");
  }
}

}  // namespace flume
