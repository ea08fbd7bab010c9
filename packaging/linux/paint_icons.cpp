// Paints the application icon at build time from the game's own sprite code,
// so the installed icon always matches the game.
// Usage: flume_paint_icons OUTDIR             -> OUTDIR/<n>x<n>/apps/org.flumegame.Flume.png
//                                                (the hicolor sizes, for Linux desktops)
//        flume_paint_icons --flat OUTDIR N... -> OUTDIR/icon-N.png (the web page's icons)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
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
      // Each output pixel averages a box of whole source pixels, and one box ends where the next
      // begins, so none is counted twice. With a 100 pixel source at size 40, sx is 2.5: column 0
      // takes source columns 0 and 1, column 1 takes 2 to 4.
      for (int v = int(y * sy); v < int((y + 1) * sy); ++v)
        for (int u = int(x * sx); u < int((x + 1) * sx); ++u, ++n) {
          const unsigned char* p = &src.rgba[(static_cast<size_t>(v) * src.width + u) * 4];
          const double a = p[3] / 255.0;
          for (int k = 0; k < 3; ++k) acc[k] += p[k] * a;
          acc[3] += a;
        }
      unsigned char* d = &out[(static_cast<size_t>(y) * size + x) * 4];
      const double a = n ? acc[3] / n : 0;
      // Dividing by the mean alpha undoes the premultiplication. One opaque pixel of value 255 and
      // one clear pixel give a = 0.5 and 255 / 2 / 0.5 = 255, so the colour stays full and only
      // the alpha drops, to 128. A fully clear box would divide by zero, hence the test.
      for (int k = 0; k < 3; ++k) d[k] = a > 0 ? static_cast<unsigned char>(acc[k] / n / a + 0.5) : 0;
      d[3] = static_cast<unsigned char>(a * 255 + 0.5);
    }
  return out;
}

// Bilinear upscale in premultiplied alpha, for sizes above the sprite's own.
std::vector<unsigned char> Upscale(const flume::sprites::SpriteImage& src, int size) {
  std::vector<unsigned char> out(static_cast<size_t>(size) * size * 4);
  // Reads outside the sprite repeat its border pixel, which the samples around the edges rely on.
  // Colours come back premultiplied in 0..255, alpha in 0..1.
  auto at = [&](int u, int v, int k) {
    u = std::clamp(u, 0, src.width - 1);
    v = std::clamp(v, 0, src.height - 1);
    const unsigned char* p = &src.rgba[(static_cast<size_t>(v) * src.width + u) * 4];
    return k == 3 ? p[3] / 255.0 : p[k] * (p[3] / 255.0);
  };
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Pixel centres are mapped onto each other, which keeps the picture from shifting. From 100
      // to 200 pixels, x = 0 gives fx = -0.25, so u = -1 and tx = 0.75. It has to be floor: a
      // plain cast would round to 0 and make the weight negative.
      const double fx = (x + 0.5) * src.width / size - 0.5, fy = (y + 0.5) * src.height / size - 0.5;
      const int u = static_cast<int>(std::floor(fx)), v = static_cast<int>(std::floor(fy));
      const double tx = fx - u, ty = fy - v;
      double c[4];
      for (int k = 0; k < 4; ++k)
        c[k] = (at(u, v, k) * (1 - tx) + at(u + 1, v, k) * tx) * (1 - ty) +
               (at(u, v + 1, k) * (1 - tx) + at(u + 1, v + 1, k) * tx) * ty;
      unsigned char* d = &out[(static_cast<size_t>(y) * size + x) * 4];
      for (int k = 0; k < 3; ++k) d[k] = c[3] > 0 ? static_cast<unsigned char>(std::min(255.0, c[k] / c[3] + 0.5)) : 0;
      d[3] = static_cast<unsigned char>(c[3] * 255 + 0.5);
    }
  return out;
}

// Only the width is compared, so the icon must be square; main checks that before calling.
std::vector<unsigned char> AtSize(const flume::sprites::SpriteImage& icon, int size) {
  if (size == icon.width) return icon.rgba;
  return size < icon.width ? Downscale(icon, size) : Upscale(icon, size);
}

// The pixels must be size * size RGBA values with no padding between rows, as the stride of size *
// 4 says.
bool Write(const std::filesystem::path& file, int size, const std::vector<unsigned char>& pixels) {
  std::filesystem::create_directories(file.parent_path());
  if (stbi_write_png(file.string().c_str(), size, size, 4, pixels.data(), size * 4)) return true;
  std::fprintf(stderr, "flume_paint_icons: cannot write %s\n", file.string().c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool flat = argc >= 3 && std::string(argv[1]) == "--flat";
  // The flat form needs at least one size after OUTDIR, so "--flat OUTDIR" alone, with argc 3,
  // ends in the usage message.
  if (flat ? argc < 4 : argc != 2) {
    std::fprintf(stderr, "usage: flume_paint_icons OUTDIR | flume_paint_icons --flat OUTDIR SIZE...\n");
    return 2;
  }
  const auto icon = flume::sprites::Generate("app_icon");
  if (!icon.known || icon.width != icon.height) {
    std::fprintf(stderr, "flume_paint_icons: the sprite code has no square app_icon\n");
    return 1;
  }
  if (flat) {
    for (int i = 3; i < argc; ++i) {
      const int size = std::atoi(argv[i]);
      // atoi returns 0 for text that does not start with a number, so the lower bound turns that
      // away too. Icons for sizes earlier on the command line are already written by then.
      if (size < 1 || size > 4096) {
        std::fprintf(stderr, "flume_paint_icons: bad size %s\n", argv[i]);
        return 2;
      }
      if (!Write(std::filesystem::path(argv[2]) / ("icon-" + std::to_string(size) + ".png"), size, AtSize(icon, size)))
        return 1;
    }
    return 0;
  }
  // Each size is scaled from the full sprite, not from the size before it, so rounding losses do
  // not pile up.
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const std::filesystem::path dir =
        std::filesystem::path(argv[1]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    if (!Write(dir / "org.flumegame.Flume.png", size, AtSize(icon, size))) return 1;
  }
  return 0;
}
