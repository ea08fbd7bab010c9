#include "desktop/EmbeddedFont.h"

#ifdef FLUME_EMBEDDED_FONT
// Generated at build time from the font files (cmake/EmbedFile.cmake).
extern const unsigned char kDejaVuSans[];
extern const std::size_t kDejaVuSans_size;
extern const unsigned char kDejaVuSansBold[];
extern const std::size_t kDejaVuSansBold_size;
#endif

namespace flume {

std::span<const unsigned char> EmbeddedFont(bool bold) {
#ifdef FLUME_EMBEDDED_FONT
  return bold ? std::span(kDejaVuSansBold, kDejaVuSansBold_size) : std::span(kDejaVuSans, kDejaVuSans_size);
#else
  (void)bold;
  return {};
#endif
}

}  // namespace flume
