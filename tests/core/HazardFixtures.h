#pragma once
// Small slide patches and their parts, built the way the patch templates lay
// them out: a coins holder of coin groups (rows, then the activator last) and
// a hurdles holder of slots with three lanes of inactive hurdle variants.

#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "core/CharacterCollisionScript.h"
#include "core/CharacterInputScript.h"
#include "core/Constansts.h"
#include "core/RunState.h"
#include "core/GameManagerScript.h"
#include "core/PowerupHandlerScript.h"
#include "core/SlideScript.h"
#include "platform/WaypointPath.h"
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

// A straight waypoint path along +z from `from`, `length` long.
inline GameObject* StraightPath(const std::string& name, Vec3 from, float length,
                                GameObject* parent = nullptr) {
  GameObject* path = Objects::Create(name, parent);
  path->AddComponent<WaypointPath>();
  for (int i = 0; i <= 4; ++i) {
    GameObject* w = Objects::Create(std::string("W").append(std::to_string(i)), path);
    w->transform().SetPosition(from + Vec3(0, 0, length * i / 4));
  }
  return path;
}

// A small patch template: a SlideScript with an offset and a path.
inline Template SpawnablePatch(int index) {
  return Template{"Patch" + std::to_string(index), [index] {
                    GameObject* root = Objects::Create("Patch" + std::to_string(index));
                    root->AddComponent<SlideScript>()->nextPatchPos = Vec3(0, 0, 40);
                    StraightPath("Path", Vec3(0), 40, root);
                    return root;
                  }};
}

// A hurdle slot at a world position: three lanes at x -1, 0, 1, each with
// one active hurdle standing a little off the lane's origin.
struct HurdleSlot {
  GameObject* slot = nullptr;
  GameObject* lanes[3] = {};
  GameObject* hurdles[3] = {};
};
inline HurdleSlot MakeSlot(Vec3 at) {
  HurdleSlot s;
  s.slot = Objects::Create("Slot");
  s.slot->transform().SetPosition(at);
  for (int lane = 0; lane < 3; ++lane) {
    s.lanes[lane] = Objects::Create("Lane" + std::to_string(lane) + " Active", s.slot);
    s.lanes[lane]->transform().SetLocalPosition(Vec3(lane - 1.0f, 0, 0));
    s.hurdles[lane] = MakeHurdle(s.lanes[lane], "Rock");
    s.hurdles[lane]->transform().SetLocalPosition(Vec3(0.2f, 0.1f, 0));
  }
  return s;
}

// The rider as the gameplay scene holds it, with the scene objects its
// trigger script reaches: HUD with coin counter, running effect, both
// dialogs, the gameplay music, and a run manager whose spawner lays patches.
struct RiderRig {
  GameObject* rider = nullptr;
  GameObject* body = nullptr;
  GameObject* capsule = nullptr;
  PathMover* mover = nullptr;
  AudioSource* sound = nullptr;
  Animator* animator = nullptr;
  CharacterInputScript* input = nullptr;
  PowerupHandlerScript* power = nullptr;
  CharacterCollisionScript* collision = nullptr;
  GameObject* hud = nullptr;
  Text* coinsText = nullptr;
  GameObject* particles = nullptr;
  GameObject* levelFailed = nullptr;
  GameObject* watchAd = nullptr;
  AudioSource* music = nullptr;
  GameObject* slide = nullptr;
  GameManagerScript* manager = nullptr;
};

inline RiderRig BuildRider() {
  Engine& e = Engine::Current();
  e.BeginBuild();
  RiderRig r;
  r.hud = Objects::Create("HUD");
  GameObject* counter = Objects::Create("CoinsText", r.hud);
  r.coinsText = counter->AddComponent<Text>();
  r.coinsText->text = "0";
  r.levelFailed = Objects::Create("LevelFailedDialog");
  r.levelFailed->SetActive(false);
  r.watchAd = Objects::Create("WatchVideoDialog");
  r.watchAd->SetActive(false);
  GameObject* music = Objects::Create("GamePlaySound");
  r.music = music->AddComponent<AudioSource>();
  r.music->clip = "gameplay_music";
  r.music->loop = true;

  // The run manager's object stays inactive: only its spawner is used here.
  GameObject* managerObj = Objects::Create("GameManager");
  managerObj->SetActive(false);
  r.manager = managerObj->AddComponent<GameManagerScript>();
  r.slide = Objects::Create("Slide");
  GameObject* first = Objects::Create("FirstPatch", r.slide);
  first->AddComponent<SlideScript>()->nextPatchPos = Vec3(0, 0, 40);
  StraightPath("Path", Vec3(0), 40, first);
  r.manager->slide = &r.slide->transform();
  for (int i = 0; i < 4; ++i) r.manager->slidePatches.push_back(SpawnablePatch(i));
  r.manager->currentSlidePatch = &first->transform();

  r.rider = Objects::Create("Rider");
  r.rider->SetTag("Player");
  r.mover = r.rider->AddComponent<PathMover>();
  r.mover->speed = 10;
  r.sound = r.rider->AddComponent<AudioSource>();
  r.sound->clip = "splash";
  r.rider->AddComponent<KinematicBody>();
  r.body = Objects::Create("Body", r.rider);
  r.animator = r.body->AddComponent<Animator>();
  for (const char* p : {"Start", "Left", "Right", "Death"}) r.animator->AddParameter(p);
  r.capsule = Objects::Create("Capsule", r.body);
  auto* vol = r.capsule->AddComponent<Collider>();
  vol->shape = VolumeShape::Sphere;
  vol->radius = 0.4f;
  GameObject* fx = Objects::Create("Particles", r.rider);
  r.particles = fx;

  r.input = r.rider->AddComponent<CharacterInputScript>();
  r.input->characterBody = r.body;
  r.input->_animator = r.animator;
  r.power = AddPowerupHandler(r.rider);
  r.collision = r.rider->AddComponent<CharacterCollisionScript>();
  CharacterCollisionScript& c = *r.collision;
  c.character = r.body;
  c.coinsText = r.coinsText;
  c.gamePlayUI = r.hud;
  c.levelFailedDialog = r.levelFailed;
  c.watchAdDialogScript = r.watchAd;
  c.characterInputManager = r.input;
  c.crashAudio = "crash";
  c.hitAudio = "hit";
  c.coinAudio = "coin";
  c.particles = r.particles;
  c.waterSplash = Template{"WaterSplash", [] { return Objects::Create("WaterSplash"); }};
  c.gameManager = r.manager;
  e.EndBuild();
  return r;
}

// "op clip" of every sound operation on `obj`, from the trace.
inline std::vector<std::string> SoundsOf(const RecordingTrace& trace, const GameObject* obj) {
  std::vector<std::string> out;
  const std::string path = obj->path();
  for (const auto& f : trace.Of("sound"))
    if (f["object"] == path) out.push_back(f["op"].get<std::string>() + " " + f["clip"].get<std::string>());
  return out;
}

// Objects named `name` directly under `parent`.
inline size_t CountChildren(const GameObject* parent, const std::string& name) {
  size_t n = 0;
  for (GameObject* c : parent->children()) n += c->name() == name ? 1 : 0;
  return n;
}

// Riders in these tests start upright and idle, with sound on.
class RiderTest : public EngineTest {
 protected:
  RiderRig r;
  void SetUp() override {
    ResetRunState();
    r = BuildRider();
    engine.Frame(kDt);  // Start of every script
  }
  void TearDown() override { ResetRunState(); }
  void Enter(GameObject* volume) { r.collision->OnTriggerEnter(*volume); }
  void Run(float seconds, float dt = 0.1f) {
    for (int n = static_cast<int>(std::lround(seconds / dt)); n > 0; --n) engine.Frame(dt);
  }
};

}  // namespace flume::testing
