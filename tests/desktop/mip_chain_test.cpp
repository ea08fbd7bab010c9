// The mipmaps made on the CPU against the driver's own glGenerateMipmap, level
// by level, for square, flat, odd and one-pixel-wide images.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "desktop/DesktopWindow.h"
#include "desktop/GlUtil.h"
#include "desktop/MipChain.h"

namespace {

using namespace flume;

// Checks HalveRgba by feeding each level it returns back in as the next source, first for sizes on
// a small flat image, then byte for byte against a texture whose levels the driver generated. The
// second test needs an open window for its GL context and compares only on llvmpipe.
TEST(MipChain, LevelSizesHalveDownToOnePixel) {
  // Sizes round down but never below one: 5x3 gives 2x1, then 1x1.
  const std::vector<uint8_t> px(static_cast<size_t>(5) * 3 * 4, 7);
  MipLevel l = HalveRgba(px.data(), 5, 3);
  EXPECT_EQ(l.width, 2);
  EXPECT_EQ(l.height, 1);
  l = HalveRgba(l.rgba.data(), l.width, l.height);
  EXPECT_EQ(l.width, 1);
  EXPECT_EQ(l.height, 1);
  EXPECT_EQ(l.rgba, std::vector<uint8_t>(4, 7));  // a flat image stays flat
}

TEST(MipChain, MatchesTheSoftwareDriversGeneratedLevels) {
  DesktopWindow window;
  AppOptions o;
  o.mode = RunMode::Offscreen;
  o.width = 32;
  o.height = 32;
  int code = 0;
  std::string message;
  ASSERT_TRUE(window.Open(o, &code, &message)) << message;
  if (window.rendererName().find("llvmpipe") == std::string::npos)
    GTEST_SKIP() << "other drivers filter their own way: " << window.rendererName();
#ifndef FLUME_GLES_ONLY
  // The fixed seed gives the same pixels on every run, so a mismatch can be repeated.
  std::mt19937 rng(5);
  // 270 turns odd after one halving, 135x77 starts odd both ways, and 1x9 keeps its width while
  // the height goes 9, 4, 2, 1.
  const int sizes[][2] = {{128, 128}, {512, 192}, {270, 480}, {135, 77}, {64, 32}, {1, 9}};
  for (const auto& sz : sizes) {
    const int w = sz[0], h = sz[1];
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (uint8_t& v : px) v = static_cast<uint8_t>(rng());
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    MipLevel level{w, h, px};
    // Level 0 is the upload itself, so comparing starts at 1 and goes on until both sides are 1.
    for (int i = 1; level.width > 1 || level.height > 1; ++i) {
      level = HalveRgba(level.rgba.data(), level.width, level.height);
      std::vector<uint8_t> driver(level.rgba.size());
      // OpenGL ES has no glGetTexImage, hence the guard around this block.
      glGetTexImage(GL_TEXTURE_2D, i, GL_RGBA, GL_UNSIGNED_BYTE, driver.data());
      ASSERT_EQ(level.rgba, driver) << w << "x" << h << " level " << i;
    }
    glDeleteTextures(1, &tex);
  }
#endif
}

}  // namespace
