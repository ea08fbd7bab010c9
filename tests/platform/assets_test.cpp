/*
 * Asks a registry for assets before it has any sources, then through sources installed on an
 * engine. The static Audio calls go to the current engine, which is the one built last, so
 * building a second engine changes their answers while the first registry keeps its own.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"

namespace flume {
namespace {

TEST(AssetRegistry, KindsWithNoSourceAnswerEmptyAndUnknownClipsLastOneSecond) {
  const AssetRegistry assets;
  EXPECT_TRUE(assets.Sprite("coin").empty());
  EXPECT_FALSE(assets.Sprite("coin").known);
  EXPECT_TRUE(assets.Texture("water").empty());
  EXPECT_TRUE(assets.Sound("coin", 44100).empty());
  EXPECT_TRUE(assets.SoundNames().empty());
  EXPECT_EQ(assets.ClipLength("coin"), 1.0);
}

TEST(AssetRegistry, SourcesAnswerByNameAndEachEngineKeepsItsOwn) {
  Engine first;
  Audio::RegisterClipLength("blip", 0.25);
  first.assets().SetSounds({"blip"}, [](std::string_view name, int rate) {
    // A quarter of a second of sound: 8000 / 4 gives the 2000 samples expected below.
    return name == "blip" ? std::vector<float>(static_cast<size_t>(rate / 4), 0.5f) : std::vector<float>{};
  });
  first.assets().SetSprites([](std::string_view name) {
    ImageData img;
    img.width = static_cast<int>(name.size());
    return img;
  });
  EXPECT_EQ(first.assets().Sound("blip", 8000).size(), 2000u);
  EXPECT_TRUE(first.assets().Sound("other", 8000).empty());
  EXPECT_EQ(first.assets().Sprite("abc").width, 3);
  EXPECT_EQ(first.assets().SoundNames(), std::vector<std::string>{"blip"});
  EXPECT_EQ(Audio::ClipLength("blip"), 0.25);

  Engine second;  // now the current engine
  EXPECT_EQ(Audio::ClipLength("blip"), 1.0);
  EXPECT_EQ(first.assets().ClipLength("blip"), 0.25);
}

}  // namespace
}  // namespace flume
