#pragma once
// Templates by resource path, object creation and lookup, named messages, and
// the scene registry with build indices and load requests.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GameObject.h"

namespace flume {

// A named factory that builds a fresh object tree and returns its root.
struct Template {
  std::string name;
  std::function<GameObject*()> build;
  // The builder gives the same tree every time (no random draws, nothing read
  // from the scene) and creates nothing outside it: the engine builds it once,
  // keeps that tree outside the scene under the template's name, and clones
  // it for every instance.
  bool buildOnce = false;
  explicit operator bool() const { return static_cast<bool>(build); }
};

namespace Templates {
void Register(const std::string& path, Template t);
// The template registered under `path`, or an empty one (with a diagnostic).
Template Load(std::string_view path);
// Builds a build-once template's tree now (a scene builder does it for what
// the scene will instantiate, so that the first instance is cloned too).
void Prepare(const Template& t);
}  // namespace Templates

namespace Objects {
// A new object under `parent` (a scene root when null). Inside a template or
// scene builder the object comes alive when the builder returns.
GameObject* Create(std::string name, GameObject* parent = nullptr);
// Builds the template, places its root at the world position and rotation,
// puts it into the current scene and brings it alive.
GameObject* Instantiate(const Template& t, Vec3 position = Vec3(0), Quat rotation = Quat(1, 0, 0, 0));
// The first object active in the hierarchy with that name or tag, or null.
GameObject* Find(std::string_view name);
GameObject* FindWithTag(std::string_view tag);
std::vector<GameObject*> FindAllWithTag(std::string_view tag);
// At the end of the frame, or after `delaySeconds` of game time.
void Destroy(GameObject* obj, float delaySeconds = 0);
void Destroy(Component* c);
void DontDestroyOnLoad(GameObject* obj);
// Calls the handler `name` on every script of obj that has one; nothing when
// obj is null or not active in the hierarchy.
void SendMessage(GameObject* obj, std::string_view name);
void SendMessage(GameObject* obj, std::string_view name, const std::string& arg);
}  // namespace Objects

namespace Scenes {
using Builder = std::function<void()>;
void Register(const std::string& name, int buildIndex, Builder build);
bool Exists(std::string_view name);
// Takes effect before the next frame; an unknown name is an error and the
// current scene stays.
void Load(std::string_view name);
void LoadByIndex(int buildIndex);
std::string activeName();
int activeBuildIndex();
std::vector<std::string> names();  // in build order
}  // namespace Scenes

}  // namespace flume
