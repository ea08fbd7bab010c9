/*
 * Finds objects by walking the whole scene tree and comparing names from the leaf upwards.
 * MatchObjectPath splits the pattern once, and Collect visits each root's subtree, parents before
 * children. FindObjectByPath narrows the result to a single object or builds the error text.
 */
#include "run/ObjectPath.h"

#include "run/StrCat.h"
#include "platform/Engine.h"

namespace flume {

namespace {

// Empty parts are dropped, so "/Canvas//Play/" gives Canvas and Play. The parts are views into `p`
// and must not outlive its text.
std::vector<std::string_view> SplitPath(std::string_view p) {
  std::vector<std::string_view> parts;
  while (!p.empty()) {
    size_t slash = p.find('/');
    std::string_view part = p.substr(0, slash);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::string_view::npos) break;
    p.remove_prefix(slash + 1);
  }
  return parts;
}

bool EndsWith(const GameObject& obj, const std::vector<std::string_view>& parts, bool anchored) {
  const GameObject* o = &obj;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (!o || o->name() != *it) return false;
    o = o->parent();
  }
  // By now `o` is the parent of the topmost matched object; null means that object is a root,
  // which is what an anchored pattern asks for.
  return !anchored || o == nullptr;
}

void Collect(GameObject& o, const std::vector<std::string_view>& parts, bool anchored,
             std::vector<GameObject*>& out) {
  // Returning here leaves out the children of a dying object too.
  if (o.destroyRequested()) return;
  if (o.name() == parts.back() && EndsWith(o, parts, anchored)) out.push_back(&o);
  for (GameObject* c : o.children()) Collect(*c, parts, anchored, out);
}

}  // namespace

std::vector<GameObject*> MatchObjectPath(Engine& engine, std::string_view pattern) {
  std::vector<GameObject*> out;
  const bool anchored = !pattern.empty() && pattern.front() == '/';
  auto parts = SplitPath(pattern);
  // Collect reads parts.back(), so it must not be reached with no parts.
  if (parts.empty()) return out;
  for (GameObject* r : engine.roots()) Collect(*r, parts, anchored, out);
  return out;
}

ObjectLookup FindObjectByPath(Engine& engine, std::string_view pattern) {
  ObjectLookup r;
  // A pattern such as "/" has no names in it and gets this error rather than "no object matches".
  if (SplitPath(pattern).empty()) {
    r.error = "empty object path";
    return r;
  }
  auto found = MatchObjectPath(engine, pattern);
  if (found.size() == 1) {
    r.object = found.front();
    return r;
  }
  const std::string quoted = StrCat({"\"", pattern, "\""});
  if (found.empty()) {
    r.error = StrCat({"no object matches ", quoted, " in scene \"", engine.activeSceneName(), "\""});
    return r;
  }
  r.error = StrCat({quoted, " matches ", std::to_string(found.size()), " objects:"});
  constexpr size_t kShown = 5;
  for (size_t i = 0; i < found.size() && i < kShown; ++i)
    r.error += StrCat({i ? ", " : " ", found[i]->path()});
  if (found.size() > kShown) r.error += ", ...";
  r.error += " (give more of the path)";
  return r;
}

}  // namespace flume
