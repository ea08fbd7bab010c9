#pragma once
// Finding scene objects by a '/'-separated path, matched as a suffix of the
// full path from the scene root on whole names: "Play" matches
// "Canvas/Menu/Play" but not "Canvas/Replay"; "Menu/Play" matches only a Play
// under a Menu. A leading '/' anchors the path at a scene root.

#include <string>
#include <string_view>
#include <vector>

namespace flume {

class Engine;
class GameObject;

// Every live object (active or not) whose path ends with `pattern`, in scene order.
std::vector<GameObject*> MatchObjectPath(Engine& engine, std::string_view pattern);

struct ObjectLookup {
  GameObject* object = nullptr;  // set when exactly one object matches
  std::string error;             // otherwise why not
};
// Exactly one object, or an error naming the pattern (and the candidates when several match).
ObjectLookup FindObjectByPath(Engine& engine, std::string_view pattern);

}  // namespace flume
