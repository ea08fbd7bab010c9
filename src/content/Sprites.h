#pragma once
// Procedural UI sprites by name: rounded panels and buttons, icons, coins,
// power-up timers, help pictures, rider portraits, menu backgrounds. Pure CPU:
// each is an RGBA image (straight alpha) with a nine-slice border for the
// shapes that stretch (panels, buttons, bars), so that their rounded corners
// keep their size whatever the element's size. An unknown name gives a plain
// white rounded rectangle, which the element's colour then tints.

#include <string>
#include <string_view>
#include <vector>

#include "platform/Assets.h"

namespace flume::sprites {

// known is false for the fallback rounded rectangle.
using SpriteImage = ImageData;

// The names this generator draws, in a fixed order.
const std::vector<std::string>& Names();
bool Known(std::string_view name);
SpriteImage Generate(std::string_view name);

}  // namespace flume::sprites
