// Paints the application icon in the hicolor sizes at build time, from the
// game's own sprite code, so the installed icon always matches the game.
// Usage: flume_paint_icons OUTDIR  -> OUTDIR/<n>x<n>/apps/org.flumegame.Flume.png

#include <cstdio>
#include <filesystem>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "content/Sprites.h"

namespace {

// Area-averaged downscale in premultiplied alpha, so edges do not darken.
std::vector<unsigned char> Downscale(const flume::sprites::SpriteImage& src, int size) {
  std::vector<unsigned char> out(static_cast<size_t>(size) * size * 4);
  const double sx = double(src.width) / size, sy = double(src.height) / size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double acc[4] = {0, 0, 0, 0};
      int n = 0;
      for (int v = int(y * sy); v < int((y + 1) * sy); ++v)
        for (int u = int(x * sx); u < int((x + 1) * sx); ++u, ++n) {
          const unsigned char* p = &src.rgba[(static_cast<size_t>(v) * src.width + u) * 4];
          const double a = p[3] / 255.0;
          for (int k = 0; k < 3; ++k) acc[k] += p[k] * a;
          acc[3] += a;
        }
      unsigned char* d = &out[(static_cast<size_t>(y) * size + x) * 4];
      const double a = n ? acc[3] / n : 0;
      for (int k = 0; k < 3; ++k) d[k] = a > 0 ? static_cast<unsigned char>(acc[k] / n / a + 0.5) : 0;
      d[3] = static_cast<unsigned char>(a * 255 + 0.5);
    }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: flume_paint_icons OUTDIR\n");
    return 2;
  }
  const auto icon = flume::sprites::Generate("app_icon");
  if (!icon.known || icon.width != icon.height) {
    std::fprintf(stderr, "flume_paint_icons: the sprite code has no square app_icon\n");
    return 1;
  }
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const std::filesystem::path dir =
        std::filesystem::path(argv[1]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "org.flumegame.Flume.png").string();
    const auto pixels = size == icon.width ? icon.rgba : Downscale(icon, size);
    if (!stbi_write_png(file.c_str(), size, size, 4, pixels.data(), size * 4)) {
      std::fprintf(stderr, "flume_paint_icons: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
