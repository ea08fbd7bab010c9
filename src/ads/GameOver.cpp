#include "ads/GameOver.h"

#include "ads/AdEmpty.h"

namespace flume {

void GameOver::OnEnable() {
  Debug::Log("游戏结束");
  // A scene started on its own (no boot screen) has no bridge; then no advert.
  if (AdEmpty* bridge = AdEmpty::Instance.get()) bridge->ADShowChaPing();
}

}  // namespace flume
