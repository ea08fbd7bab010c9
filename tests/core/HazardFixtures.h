#pragma once
// Small slide patches and their parts, built the way the patch templates lay
// them out: a coins holder of coin groups (rows, then the activator last) and
// a hurdles holder of slots with three lanes of inactive hurdle variants.

#include <string>
#include <vector>

#include "core/PowerupHandlerScript.h"
#include "core/SlideScript.h"
#include "platform/EngineFixture.h"

namespace flume::testing {

struct PatchLayout {
  int coinGroups = 3;
  int coinRows = 3;
  int slots = 6;
  int variants = 2;
  bool lowIntensity = false;
  std::vector<Template> powerups;
};

struct Patch {
  GameObject* root = nullptr;
  SlideScript* script = nullptr;
  GameObject* coins = nullptr;
  GameObject* hurdles = nullptr;

  GameObject* Slot(size_t k) const { return hurdles->child(k); }
  GameObject* Lane(size_t k, size_t lane) const { return Slot(k)->child(lane); }
};

// A power-up template whose root carries a trigger volume tagged "Powerup"
// and a sound source.
inline Template PowerupTemplate(const std::string& name) {
  return Template{name, [name] {
                    GameObject* o = Objects::Create(name);
                    o->SetTag("Powerup");
                    auto* c = o->AddComponent<Collider>();
                    c->isTrigger = true;
                    o->AddComponent<AudioSource>()->clip = "powerup";
                    return o;
                  }};
}

// A hurdle variant: a trigger volume tagged "Hurdle" on its own object.
inline GameObject* MakeHurdle(GameObject* lane, const std::string& name) {
  GameObject* v = Objects::Create(name, lane);
  v->SetTag("Hurdle");
  auto* c = v->AddComponent<Collider>();
  c->isTrigger = true;
  c->size = Vec3(0.8f);
  return v;
}

// Builds the patch and hangs it under `parent` (or leaves it a root), as the
// spawner does; the population runs in the first frame after this.
inline Patch BuildPatch(const PatchLayout& l, GameObject* parent = nullptr) {
  Engine& e = Engine::Current();
  e.BeginBuild();
  Patch p;
  p.root = Objects::Create("Patch");
  p.coins = Objects::Create("Coins", p.root);
  for (int g = 0; g < l.coinGroups; ++g) {
    GameObject* group = Objects::Create("CoinGroup" + std::to_string(g), p.coins);
    group->transform().SetLocalPosition(Vec3(0, 0, 10.0f * g));
    for (int r = 0; r < l.coinRows; ++r) {
      GameObject* row = Objects::Create("Row" + std::to_string(r), group);
      row->transform().SetLocalPosition(Vec3(r - 1.0f, 0, 0));
      for (int c = 0; c < 3; ++c) {
        GameObject* coin = Objects::Create("coin" + std::to_string(c), row);
        coin->transform().SetLocalPosition(Vec3(0, 0, 1.0f * c));
        coin->AddComponent<Collider>()->isTrigger = true;
      }
    }
    GameObject* act = Objects::Create("Activator", group);
    act->SetTag("Coin Activator");
    act->AddComponent<Collider>()->isTrigger = true;
  }
  p.hurdles = Objects::Create("Hurdles", p.root);
  for (int k = 0; k < l.slots; ++k) {
    GameObject* slot = Objects::Create("Slot" + std::to_string(k), p.hurdles);
    slot->transform().SetLocalPosition(Vec3(0, 0, 5.0f * k));
    for (int lane = 0; lane < 3; ++lane) {
      GameObject* L = Objects::Create("Lane" + std::to_string(lane), slot);
      L->transform().SetLocalPosition(Vec3(lane - 1.0f, 0.2f, 0));
      for (int v = 0; v < l.variants; ++v) MakeHurdle(L, "Rock" + std::to_string(v))->SetActive(false);
    }
  }
  p.script = p.root->AddComponent<SlideScript>();
  p.script->coins = &p.coins->transform();
  p.script->hurdles = &p.hurdles->transform();
  p.script->lowIntensityHurdles = l.lowIntensity;
  p.script->powerupsTemplates = l.powerups;
  e.EndBuild();
  if (parent) p.root->SetParent(parent, false);
  return p;
}

// Indices of the lanes of slot k that hold an active hurdle variant.
inline std::vector<int> ActiveLanes(const Patch& p, size_t k) {
  std::vector<int> out;
  for (int lane = 0; lane < 3; ++lane)
    for (GameObject* v : p.Lane(k, lane)->children())
      if (v->tag() == "Hurdle" && v->activeSelf()) {
        out.push_back(lane);
        break;
      }
  return out;
}

// Power-up objects that the population hung under the lanes of slot k.
inline std::vector<GameObject*> PowerupsIn(const Patch& p, size_t k, int* laneOut = nullptr) {
  std::vector<GameObject*> out;
  for (int lane = 0; lane < 3; ++lane)
    for (GameObject* c : p.Lane(k, lane)->children())
      if (c->tag() == "Powerup") {
        out.push_back(c);
        if (laneOut) *laneOut = lane;
      }
  return out;
}

// Gives the rider a power-up handler with its timer elements, visuals and
// magnet field, all hidden as in the scene data.
inline PowerupHandlerScript* AddPowerupHandler(GameObject* rider) {
  auto hidden = [](const std::string& name, GameObject* parent) {
    GameObject* o = Objects::Create(name, parent);
    o->SetActive(false);
    return o;
  };
  GameObject* hud = Objects::Create("PowerupTimers");
  auto* h = rider->AddComponent<PowerupHandlerScript>();
  h->flashPowerTimer = hidden("FlashTimer", hud);
  h->magnetPowerTimer = hidden("MagnetTimer", hud);
  h->shieldPowerTimer = hidden("ShieldTimer", hud);
  GameObject* field = hidden("MagnetField", rider);
  auto* c = field->AddComponent<Collider>();
  c->shape = VolumeShape::Sphere;
  c->radius = 3;
  h->magnet = field;
  h->flashModel = hidden("FlashModel", rider);
  h->magnetModel = hidden("MagnetModel", rider);
  h->shieldModel = hidden("ShieldModel", rider);
  return h;
}

inline bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace flume::testing
