/*
 * Turns the live scene into JSON whose keys stay in the order they were set. BuildStateDump
 * gathers the scene's name, the time scale and the provider's record, then has DumpTree walk the
 * given subtree or the scene's roots. The walk is depth first and fills one flat array, a parent
 * before its children, so nesting shows only in each entry's path.
 */
#include "run/StateDump.h"

#include "run/JsonTrace.h"
#include "platform/Engine.h"

namespace flume {

namespace {

ConstanstsProvider& Provider() {
  static ConstanstsProvider provider;
  return provider;
}

nlohmann::ordered_json Vec(const Vec3& v) {
  return nlohmann::ordered_json::array({CleanFloat(v.x), CleanFloat(v.y), CleanFloat(v.z)});
}

void DumpTree(const GameObject& o, nlohmann::ordered_json& out) {
  // Drops the whole branch, children included; inactive objects are still written, with their
  // flags.
  if (o.destroyRequested()) return;
  out.push_back(DumpObject(o));
  for (const GameObject* c : o.children()) DumpTree(*c, out);
}

}  // namespace

void SetConstanstsProvider(ConstanstsProvider provider) { Provider() = std::move(provider); }

nlohmann::ordered_json DumpObject(const GameObject& o) {
  const Transform& t = o.transform();
  nlohmann::ordered_json j;
  j["path"] = o.path();
  j["tag"] = o.tag();
  j["active"] = o.activeInHierarchy();
  j["self"] = o.activeSelf();
  j["pos"] = Vec(t.position());
  j["lpos"] = Vec(t.localPosition());
  j["lrot"] = Vec(t.localEulerAngles());
  j["lscale"] = Vec(t.localScale());
  if (const Text* label = o.GetComponent<Text>()) j["text"] = label->text;
  return j;
}

nlohmann::ordered_json BuildStateDump(Engine& engine, GameObject* subtree) {
  nlohmann::ordered_json j;
  j["scene"] = engine.activeSceneName();
  j["timeScale"] = CleanFloat(engine.time().timeScale);
  nlohmann::ordered_json constansts = nlohmann::ordered_json::object();
  // Calling an empty std::function throws, so without a provider the record stays {}.
  if (Provider()) constansts = Provider()();
  j["constansts"] = std::move(constansts);
  nlohmann::ordered_json objects = nlohmann::ordered_json::array();
  if (subtree) {
    DumpTree(*subtree, objects);
  } else {
    for (const GameObject* r : engine.roots()) DumpTree(*r, objects);
  }
  j["objects"] = std::move(objects);
  return j;
}

}  // namespace flume
