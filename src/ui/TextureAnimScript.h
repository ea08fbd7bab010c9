#pragma once
// Makes a surface's texture flow: the offset of one texture axis follows the
// game clock. It stands still while the run is paused, crashed or over.

#include "platform/Api.h"

namespace flume {

enum class Cordinates { x = 0, y = 1 };

class TextureAnimScript : public Script {
 public:
  float scrollSpeed = 0.5f;             // offset units per second of game time
  Cordinates cordinate = Cordinates::x; // the axis that scrolls
  Ref<MeshRenderer> rend;               // the renderer on this object
  int materialNum = 0;                  // which of its materials scrolls

  std::string TypeName() const override { return "TextureAnimScript"; }
  std::unique_ptr<Component> Clone() const override { return std::make_unique<TextureAnimScript>(*this); }
  void RemapReferences(const CloneMap& map) override { map.Remap(rend); }
  void Start() override;
  void Update() override;
};

}  // namespace flume
