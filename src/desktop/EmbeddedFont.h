#pragma once
// DejaVu Sans (regular and bold) carried inside the binary: the only font of
// a browser or phone build, and the desktop's when fontconfig finds none.
// Empty when the build found no font files to embed.

#include <cstddef>
#include <span>

namespace flume {

std::span<const unsigned char> EmbeddedFont(bool bold);

}  // namespace flume
