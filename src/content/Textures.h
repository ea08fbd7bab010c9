#pragma once
// Procedural tiling textures by name ("water", "stone", "wood", "slide",
// "grass", "sand", "checker", "metal"). Pure CPU: each is an RGBA image whose
// right edge continues into its left edge and its top into its bottom, so it
// repeats without a seam. They are light and mostly neutral: a material's
// colour multiplies them, so the texture gives detail and the material hue.

#include <string>
#include <string_view>
#include <vector>

#include "platform/Assets.h"

namespace flume::textures {

using TextureImage = ImageData;

// The names this generator knows, in a fixed order.
const std::vector<std::string>& Names();
bool Known(std::string_view name);
// A fresh image of the named texture; empty for an unknown name.
TextureImage Generate(std::string_view name);

}  // namespace flume::textures
