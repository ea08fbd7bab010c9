// A cloned tree destroyed as a whole keeps its objects' destroy marks in one
// record instead of in every object. Whatever the tree goes through between
// the request and the destroy, scripts must see exactly what they see of a
// tree built anew and destroyed object by object: the same callbacks in the
// same order, the same components going, the same objects asked to go, found
// and left alive.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/Engine.h"

namespace flume {
namespace {

std::vector<std::string> g_log;

struct Plain : Component {
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Plain>(*this); }
};

// The names a dying script looks at: members early and late in the walk, a
// hidden one never awoken, and objects hung from the tree in its life.
const char* const kWatched[] = {"L0", "Deep", "Extra", "L1", "Hidden", "L2", "Late", "Tail"};

// Logs its callbacks; dying, says what it sees of the tree: which watched
// objects still have their plain component, which are asked to go, which
// Find finds.
struct Logger : Script {
  std::string label;
  std::function<void()> onDisable;
  explicit Logger(std::string l = "") : label(std::move(l)) {}
  Logger(const Logger& o) : Script(o), label(o.label) {}
  std::string TypeName() const override { return "Logger"; }
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Logger>(*this); }
  void Awake() override { g_log.push_back(label + ":awake"); }
  void OnDisable() override {
    g_log.push_back(label + ":disable");
    if (onDisable) onDisable();
  }
  void OnDestroy() override {
    std::string seen = label + ":destroy";
    GameObject* root = gameObject().root();
    for (const char* name : kWatched) {
      GameObject* o = Find(root, name);
      if (!o) continue;
      seen += std::string(" ") + name + (o->HasComponent<Plain>() ? "+" : "-") +
              (o->destroyRequested() ? "r" : "") + (Objects::Find(name) ? "f" : "");
    }
    g_log.push_back(seen);
  }
  static GameObject* Find(GameObject* from, std::string_view name) {
    if (from->name() == name) return from;
    for (GameObject* c : from->children())
      if (GameObject* f = Find(c, name)) return f;
    return nullptr;
  }
};

// Root > L0 > Deep, L1, Hidden (switched off), L2; every object with a plain
// component, all but the root with a logger.
GameObject* BuildLanes() {
  GameObject* r = Objects::Create("Lanes");
  r->AddComponent<Plain>();
  GameObject* l0 = Objects::Create("L0", r);
  l0->AddComponent<Logger>("l0");
  l0->AddComponent<Plain>();
  Objects::Create("Deep", l0)->AddComponent<Plain>();
  for (const char* name : {"L1", "Hidden", "L2"}) {
    GameObject* o = Objects::Create(name, r);
    o->AddComponent<Plain>();
    o->AddComponent<Logger>(name);
  }
  r->FindChild("Hidden")->SetActive(false);
  return r;
}

// Runs its step in its Update, inside the frame, before the frame's destroys.
struct Driver : Script {
  std::function<void()> step;
  std::string TypeName() const override { return "Driver"; }
  void Update() override {
    if (auto s = std::move(step)) s();
  }
};

GameObject* Hang(const char* name, GameObject* parent, const char* label) {
  GameObject* o = Objects::Create(name, parent);
  o->AddComponent<Plain>();
  o->AddComponent<Logger>(label);
  return o;
}

// The log of one scenario, on an engine of its own: the tree laid, objects
// hung from it, then in one frame `between` runs after the destroy is asked
// for; then what is left of it.
std::vector<std::string> RunLanes(bool cloned, const std::function<void(GameObject*)>& between) {
    g_log.clear();
    Engine engine{EngineConfig{.seed = 1}};
    const auto Frames = [&](int n) {
      for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60);
    };
    const Template t{"Lanes", BuildLanes, cloned};
    engine.BeginBuild();
    Templates::Prepare(t);
    engine.EndBuild();
    Driver* driver = Objects::Create("Driver")->AddComponent<Driver>();
    GameObject* tree = Objects::Instantiate(t, {0, 0, 0}, QuatIdentity());
    Hang("Extra", tree->FindChild("L0"), "extra");  // after L0's subtree in a walk, before L1
    Hang("Tail", tree, "tail");                      // after everything
    Frames(2);
    Ref<GameObject> l2(tree->FindChild("L2"));
    driver->step = [&] {
      Objects::Destroy(tree);
      g_log.push_back(std::string("asked: L1 ") + (tree->FindChild("L1")->destroyRequested() ? "r" : "-") +
                      (Objects::Find("L1") ? "f" : ""));
      between(tree);
    };
    Frames(1);
    g_log.push_back(std::string("after: L2 ") + (l2 ? "alive" : "gone") +
                    (l2 && l2->destroyRequested() ? " r" : ""));
    g_log.push_back("live " + std::to_string(engine.liveObjectCount()));
    for (GameObject* r : std::vector<GameObject*>(engine.roots())) Objects::Destroy(r);
    Frames(20);  // the graveyard empties
    g_log.push_back("end live " + std::to_string(engine.liveObjectCount()));
    return g_log;
}

TEST(WholeTreeDestroy, ScriptsSeeWhatTheySeeOfATreeDestroyedObjectByObject) {
  struct Case {
    const char* name;
    std::function<void(GameObject*)> between;
    // Objects moved out of the tree after the request: they stay asked to
    // go, and so are never destroyed.
    int outliving = 0;
  };
  const Case cases[] = {
      {"untouched", [](GameObject*) {}},
      {"a child created under it after the request",
       [](GameObject* tree) {
         GameObject* late = Hang("Late", tree->FindChild("L1"), "late");
         g_log.push_back(std::string("late ") + (late->destroyRequested() ? "r" : "-"));
       }},
      {"a part moved out after the request",
       [](GameObject* tree) {
         tree->FindChild("L2")->SetParent(nullptr);
         Hang("Late", tree->FindChild("L0"), "late");
       },
       1},
      {"an extra moved out and a component added to a part",
       [](GameObject* tree) {
         tree->FindChild("L0")->FindChild("Extra")->SetParent(nullptr);
         tree->FindChild("L1")->AddComponent<Logger>("added");
       },
       1},
      {"a destroy from OnDisable, and objects made there",
       [](GameObject* tree) {
         auto* l1 = tree->FindChild("L1")->GetComponent<Logger>();
         l1->onDisable = [tree] {
           Objects::Destroy(Objects::Find("Driver"));
           Hang("Late", tree->FindChild("L2"), "late");
           tree->FindChild("L0")->AddComponent<Logger>("added");
         };
       }},
      {"asked for twice, once through a part",
       [](GameObject* tree) {
         Objects::Destroy(tree->FindChild("L1"));
         Objects::Destroy(tree);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> anew = RunLanes(false, c.between);
    const std::vector<std::string> cloned = RunLanes(true, c.between);
    EXPECT_EQ(cloned, anew);
    EXPECT_EQ(anew.back(), "end live " + std::to_string(c.outliving));
  }
  // The reference itself shows what the record must give: the extra reached
  // right after L0's subtree, the hidden part passed (its plain component
  // going) without a visit, and every part asked to go at the request.
  const std::vector<std::string> seen = RunLanes(false, cases[0].between);
  const std::vector<std::string> expected = {
      "asked: L1 r",
      "l0:disable",
      "l0:destroy L0+r Deep+r Extra+r L1+r Hidden+r L2+r Tail+r",
      "extra:disable",
      "extra:destroy L0-r Deep-r Extra-r L1+r Hidden+r L2+r Tail+r",
      "L1:disable",
      "L1:destroy L0-r Deep-r Extra-r L1-r Hidden+r L2+r Tail+r",
      "L2:disable",
      "L2:destroy L0-r Deep-r Extra-r L1-r Hidden-r L2-r Tail+r",
      "tail:disable",
      "tail:destroy L0-r Deep-r Extra-r L1-r Hidden-r L2-r Tail-r",
      "after: L2 gone",
      "live 1",
  };
  const auto from = std::find(seen.begin(), seen.end(), expected.front());
  ASSERT_GE(seen.end() - from, static_cast<long>(expected.size()));
  EXPECT_EQ(std::vector<std::string>(from, from + static_cast<long>(expected.size())), expected);
}

}  // namespace
}  // namespace flume
