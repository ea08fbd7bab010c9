// The procedural sprites, textures and sounds the desktop draws and plays.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/ClipLengths.h"
#include "content/Sounds.h"
#include "content/Sprites.h"
#include "content/Textures.h"

namespace {

using namespace flume;

// Every sprite the scenes, the window and the installed icon may name.
const char* const kSharedSprites[] = {
    "white", "panel", "panel_dark", "button", "button_green", "button_red", "button_blue",
    "button_yellow", "button_round", "icon_pause", "icon_play", "icon_restart", "icon_home",
    "icon_characters", "icon_sound_on", "icon_sound_off", "icon_star", "icon_like", "icon_more",
    "icon_leaderboard", "icon_garage", "icon_back", "icon_close", "coin", "badge_new_best",
    "timer_flash", "timer_magnet", "timer_shield", "bar_fill", "help_swipe", "help_coins",
    "help_powerups", "rider_1", "rider_2", "rider_3", "rider_4", "bg_menu_1", "bg_menu_2",
    "bg_menu_3", "title", "loading_bar", "ad_placeholder", "app_icon", "focus_ring"};

double Opaque(const sprites::SpriteImage& s) {
  size_t n = 0;
  for (size_t i = 3; i < s.rgba.size(); i += 4) n += s.rgba[i] > 128;
  return static_cast<double>(n) / (s.rgba.size() / 4);
}

TEST(Sprites, EveryNamedSpriteIsDrawnWithSomethingToSee) {
  for (const char* name : kSharedSprites) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(sprites::Known(name));
    const sprites::SpriteImage s = sprites::Generate(name);
    ASSERT_EQ(s.rgba.size(), static_cast<size_t>(s.width) * s.height * 4);
    EXPECT_TRUE(s.known);
    EXPECT_GT(Opaque(s), 0.05);
    // A nine-slice border leaves a middle to stretch.
    if (s.border > 0) {
      EXPECT_LT(2 * s.border, std::min(s.width, s.height));
      EXPECT_GT(s.borderCanvas, 0);
    }
  }
  EXPECT_EQ(sprites::Names().size(), std::size(kSharedSprites));
}

TEST(Sprites, DistinctNamesLookDistinct) {
  const auto on = sprites::Generate("icon_sound_on"), off = sprites::Generate("icon_sound_off");
  EXPECT_NE(on.rgba, off.rgba);
  EXPECT_NE(sprites::Generate("rider_1").rgba, sprites::Generate("rider_2").rgba);
  EXPECT_EQ(sprites::Generate("coin").rgba, sprites::Generate("coin").rgba);  // deterministic
}

TEST(Sprites, UnknownNameIsAWhiteRoundedRectangleToTint) {
  const sprites::SpriteImage s = sprites::Generate("no_such_sprite");
  EXPECT_FALSE(s.known);
  EXPECT_GT(s.border, 0);
  // White in the middle, transparent at the very corner.
  const size_t mid = (static_cast<size_t>(s.height / 2) * s.width + s.width / 2) * 4;
  EXPECT_EQ(s.rgba[mid], 255);
  EXPECT_EQ(s.rgba[mid + 3], 255);
  EXPECT_EQ(s.rgba[3], 0);
}

// Mean absolute difference between two columns (or rows) of a texture.
double ColumnGap(const textures::TextureImage& t, int a, int b) {
  double sum = 0;
  for (int y = 0; y < t.height; ++y)
    for (int k = 0; k < 3; ++k)
      sum += std::abs(t.rgba[(static_cast<size_t>(y) * t.width + a) * 4 + k] -
                      t.rgba[(static_cast<size_t>(y) * t.width + b) * 4 + k]);
  return sum / (t.height * 3);
}
double RowGap(const textures::TextureImage& t, int a, int b) {
  double sum = 0;
  for (int x = 0; x < t.width; ++x)
    for (int k = 0; k < 3; ++k)
      sum += std::abs(t.rgba[(static_cast<size_t>(a) * t.width + x) * 4 + k] -
                      t.rgba[(static_cast<size_t>(b) * t.width + x) * 4 + k]);
  return sum / (t.width * 3);
}

TEST(Textures, EachTilesWithoutASeamAndIsLight) {
  for (const char* name : {"water", "stone", "wood", "slide", "grass", "sand", "checker", "metal"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(textures::Known(name));
    const textures::TextureImage t = textures::Generate(name);
    ASSERT_FALSE(t.empty());
    ASSERT_EQ(t.rgba.size(), static_cast<size_t>(t.width) * t.height * 4);
    // Across the wrap, neighbours differ no more than neighbours inside do
    // (with a margin for the features that cross it).
    double inside = 0;
    for (int x = 1; x < t.width; ++x) inside = std::max(inside, ColumnGap(t, x - 1, x));
    EXPECT_LE(ColumnGap(t, t.width - 1, 0), inside + 1);
    double insideRows = 0;
    for (int y = 1; y < t.height; ++y) insideRows = std::max(insideRows, RowGap(t, y - 1, y));
    EXPECT_LE(RowGap(t, t.height - 1, 0), insideRows + 1);
    // Light: the material's colour gives the hue, the texture the detail.
    double mean = 0;
    for (size_t i = 0; i < t.rgba.size(); i += 4) mean += (t.rgba[i] + t.rgba[i + 1] + t.rgba[i + 2]) / 3.0;
    EXPECT_GT(mean / (t.rgba.size() / 4), 150);
  }
  EXPECT_TRUE(textures::Generate("lava").empty());
}

TEST(Sounds, EveryGameClipIsSynthesisedAtItsRegisteredLength) {
  int count = 0;
  const ClipLength* clips = GameClips(&count);
  ASSERT_GT(count, 0);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(clips[i].clip);
    for (int rate : {22050, 44100}) {
      const std::vector<float> s = sounds::Synthesize(clips[i].clip, rate);
      EXPECT_EQ(s.size(), static_cast<size_t>(std::lround(clips[i].seconds * rate)));
      float peak = 0;
      for (float v : s) peak = std::max(peak, std::abs(v));
      EXPECT_LE(peak, 1.0f);
      EXPECT_GT(peak, 0.05f) << "silent";
    }
  }
  EXPECT_TRUE(sounds::Synthesize("no_such_clip").empty());
}

TEST(Sounds, LoopingClipsJoinWithoutAClick) {
  for (const char* name : {"menu_music", "gameplay_music", "rider_loop"}) {
    SCOPED_TRACE(name);
    const std::vector<float> s = sounds::Synthesize(name, 44100);
    ASSERT_GT(s.size(), 2u);
    // The step from the last sample to the first is no bigger than the
    // steps the clip takes anyway.
    float typical = 0;
    for (size_t i = 1; i < s.size(); ++i) typical = std::max(typical, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), typical + 1e-4f);
  }
}

}  // namespace
