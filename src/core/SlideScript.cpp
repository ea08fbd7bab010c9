#include "core/SlideScript.h"

#include <string>

namespace flume {

namespace {
constexpr const char* kActiveMark = " Active";
}  // namespace

void SlideScript::Start() {
  // Power-ups look at the lane marks the hurdles leave, so the order matters.
  ShowCoins();
  ShowHurdles();
  ShowPowerups();
}

void SlideScript::ShowCoins() {
  if (!coins) return;
  for (GameObject* group : coins->gameObject().children()) {
    const int row = Random::Range(0, 3);
    const size_t n = group->childCount();
    if (n == 0) continue;
    // Every row stays hidden until the rider meets the activator, which
    // remembers the row to reveal in its name (one digit: rows 0 to 2).
    for (size_t i = 0; i + 1 < n; ++i) group->child(i)->SetActive(false);
    group->child(n - 1)->SetName(std::string(1, static_cast<char>('0' + row)));
  }
}

int SlideScript::GetHurdleIndex() {
  int lane;
  do {
    if (lowIntensityHurdles) {
      const int d = Random::Range(0, 10);
      lane = d % 3 == 0 ? d / 3 : 3;
    } else {
      lane = Random::Range(0, 3);
    }
  } while (lane == prevHurdleIndex);
  return lane;
}

void SlideScript::ShowHurdles() {
  if (!hurdles) return;
  for (GameObject* slot : hurdles->gameObject().children()) {
    const int passes = Time::timeSinceLevelLoad() > kDenseAfterSeconds ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      const int lane = GetHurdleIndex();
      const int coin = Random::Range(0, 2);
      if (lane > 2 || (pass != 0 && coin != 0)) continue;
      prevHurdleIndex = lane;
      GameObject* laneObj = slot->child(static_cast<size_t>(lane));
      if (!laneObj) continue;
      const int variant = Random::Range(0, static_cast<int>(laneObj->childCount()));
      if (GameObject* v = laneObj->child(static_cast<size_t>(variant))) {
        v->SetActive(true);
        v->transform().SetLocalScale(Vec3(kHurdleScale));
      }
      laneObj->SetName(laneObj->name() + kActiveMark);
    }
  }
}

void SlideScript::ShowPowerups() {
  if (!hurdles) return;
  GameObject& holder = hurdles->gameObject();
  for (size_t k = 0; k < holder.childCount(); ++k) {
    const int r = Random::Range(0, 14);
    if (r <= 10) continue;
    GameObject* lane = holder.child(k)->child(static_cast<size_t>(r % 3));
    if (!lane || lane->name().find("Active") != std::string::npos) continue;
    // A patch authored without power-ups simply gets none.
    if (powerupsTemplates.empty()) continue;
    const int t = Random::Range(0, static_cast<int>(powerupsTemplates.size()));
    Transform& at = lane->transform();
    if (GameObject* p = Objects::Instantiate(powerupsTemplates[static_cast<size_t>(t)], at.position(),
                                             at.rotation()))
      p->SetParent(lane, true);
    k += 14;  // at most one power-up per 15 slots
  }
}

}  // namespace flume
