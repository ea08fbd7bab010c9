#pragma once
// Procedural UI sprites by name: rounded panels and buttons, icons, coins,
// power-up timers, help pictures, rider portraits, menu backgrounds. Pure CPU:
// each is an RGBA image (straight alpha) with a nine-slice border for the
// shapes that stretch (panels, buttons, bars), so that their rounded corners
// keep their size whatever the element's size. An unknown name gives a plain
// white rounded rectangle, which the element's colour then tints.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace flume::sprites {

struct SpriteImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // rows from the top, 4 bytes a pixel, straight alpha
  // Nine-slice insets in pixels of this image: the corners keep their size
  // (scaled with the canvas), the edges and the centre stretch. 0: the whole
  // image stretches to the element.
  int border = 0;
  // The corners' size on the canvas, in canvas units, for a nine-slice sprite.
  float borderCanvas = 0;
  bool known = true;  // false: the fallback rounded rectangle
};

// The names this generator draws, in a fixed order.
const std::vector<std::string>& Names();
bool Known(std::string_view name);
SpriteImage Generate(std::string_view name);

}  // namespace flume::sprites
