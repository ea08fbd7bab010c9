#pragma once
// The "state" snapshot of a `dump`: the time scale, the run-state record and,
// for every object of a subtree (or of the whole scene), its path, tag,
// active flags, placement and label text.

#include <functional>
#include <nlohmann/json.hpp>

namespace flume {

class Engine;
class GameObject;

// Fields of the game's run-state record, by name. The app registers the
// provider once the game code is linked in; without one the dump has {}.
using ConstanstsProvider = std::function<nlohmann::ordered_json()>;
void SetConstanstsProvider(ConstanstsProvider provider);

// The fields of a "state" event: scene, timeScale, constansts, objects.
// `subtree` null: every scene root, objects surviving loads included.
nlohmann::ordered_json BuildStateDump(Engine& engine, GameObject* subtree);

// One object's entry (no children).
nlohmann::ordered_json DumpObject(const GameObject& obj);

}  // namespace flume
