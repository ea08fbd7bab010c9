#include "ui/TextureAnimScript.h"

#include "core/Constansts.h"

namespace flume {

void TextureAnimScript::Start() { rend = gameObject().GetComponent<MeshRenderer>(); }

void TextureAnimScript::Update() {
  if (Constansts::isGamePaused || Constansts::isGameOver || Constansts::isCrashed) return;
  MeshRenderer* r = rend.get();
  // Nothing to scroll on an object without a renderer or without that material.
  if (!r || materialNum < 0 || static_cast<size_t>(materialNum) >= r->materials.size()) return;
  // Absolute, not accumulated: recomputed from the clock every frame.
  const float t = static_cast<float>(Time::time());
  const Vec2 offset = cordinate == Cordinates::x ? Vec2(t * scrollSpeed, 0) : Vec2(0, t * scrollSpeed);
  r->materials[static_cast<size_t>(materialNum)].SetTextureOffset("_MainTex", offset);
}

}  // namespace flume
