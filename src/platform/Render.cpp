/*
 * Looks up a material's texture offset, zero for a property never set, and searches the tagged
 * objects for the main camera, null if none.
 */
#include "platform/Render.h"

#include "platform/GameObject.h"
#include "platform/Scenes.h"

namespace flume {

Vec2 Material::GetTextureOffset(std::string_view property) const {
  auto it = textureOffsets.find(property);
  return it == textureOffsets.end() ? Vec2(0) : it->second;
}

Camera* Camera::main() {
  for (GameObject* o : Objects::FindAllWithTag("MainCamera"))
    if (auto* c = o->GetComponent<Camera>()) return c;
  return nullptr;
}

}  // namespace flume
