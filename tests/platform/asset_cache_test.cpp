// The asset registry's disk cache: a second launch reads what the first one
// made; a stale, damaged or missing entry is made again and replaced; a cache
// that cannot be written costs nothing but the making.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/AssetCache.h"
#include "platform/Assets.h"

namespace flume {
namespace {

namespace fs = std::filesystem;

// Two random draws go into the name, so tests running at the same time get separate folders. The
// folder exists on return, and the caller must remove it.
fs::path TempDir() {
  std::random_device rd;
  fs::path dir = fs::temp_directory_path() / ("flume-asset-cache-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(dir);
  return dir;
}

// Gives the same image for the same name, so a test can call it again to get the expected value.
// The bytes start at ten times the name's length: "coin" gives 40 to 63 over its 24 bytes. Names
// of equal length get equal pixels.
ImageData Painted(std::string_view name) {
  ImageData img;
  img.width = 3;
  img.height = 2;
  img.border = 1;
  img.borderCanvas = 12.5f;
  for (int i = 0; i < 3 * 2 * 4; ++i) img.rgba.push_back(static_cast<uint8_t>(name.size() * 10 + i));
  return img;
}

// A registry as a launch sets it up, counting what its sources are asked to make.
struct Launch {
  AssetRegistry assets;
  int painted = 0, synthesised = 0;
  // The sources capture this to reach the counters, so a Launch has to stay where it was built.
  // The version is set before the folder, because UseDiskCache without a version leaves the
  // registry with no cache.
  Launch(const fs::path& dir, const std::string& version) {
    assets.SetSprites([this](std::string_view name) {
      ++painted;
      return Painted(name);
    });
    assets.SetSounds({"tune"}, [this](std::string_view, int rate) {
      ++synthesised;
      // A hundredth of a second, so a rate of 8000 gives 80 samples. The ramp starts at -0.5 and
      // crosses zero in the middle.
      std::vector<float> s(static_cast<size_t>(rate / 100));
      for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(i) / static_cast<float>(s.size()) - 0.5f;
      return s;
    });
    assets.SetSourceVersion(version);
    assets.UseDiskCache(dir.string());
  }
};

void ExpectSame(const ImageData& a, const ImageData& b) {
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.border, b.border);
  EXPECT_EQ(a.borderCanvas, b.borderCanvas);
  EXPECT_EQ(a.known, b.known);
  EXPECT_EQ(a.rgba, b.rgba);
}

TEST(AssetCache, TheNextLaunchReadsWhatThisOneMade) {
  const fs::path dir = TempDir() / "cache";  // made when first written
  {
    // The inner scope destroys the first registry before the second is built, so whatever the
    // second finds can only have come from the disk.
    Launch first(dir, "v1");
    ExpectSame(first.assets.Sprite("coin"), Painted("coin"));
    EXPECT_EQ(first.assets.Sound("tune", 8000).size(), 80u);
    EXPECT_EQ(first.painted, 1);
    EXPECT_EQ(first.synthesised, 1);
  }
  Launch second(dir, "v1");
  ExpectSame(second.assets.Sprite("coin"), Painted("coin"));
  const std::vector<float> tune = second.assets.Sound("tune", 8000);
  ASSERT_EQ(tune.size(), 80u);
  // Sample 40 of 80 is 40/80 - 0.5, exactly zero, so the comparison needs no tolerance.
  EXPECT_EQ(tune[40], 0.0f);
  EXPECT_EQ(second.painted, 0);
  EXPECT_EQ(second.synthesised, 0);
  // Another rate is another sound.
  EXPECT_EQ(second.assets.Sound("tune", 16000).size(), 160u);
  EXPECT_EQ(second.synthesised, 1);
  // TempDir made the parent of this folder, so the parent is what has to go.
  fs::remove_all(dir.parent_path());
}

TEST(AssetCache, OtherCodeOrADamagedEntryIsMadeAgainAndReplaced) {
  using Damage = void (*)(const std::string& path);
  // A null damage leaves the file as written and changes the version of the later launches from v1
  // to v2 instead.
  const struct Case {
    const char* what;
    Damage damage;
  } cases[] = {
      {"made by other code", nullptr},
      {"cut short", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) - 5); }},
      {"cut inside the header", [](const std::string& p) { fs::resize_file(p, 10); }},
      {"empty", [](const std::string& p) { fs::resize_file(p, 0); }},
      {"a pixel changed",
       [](const std::string& p) {
         // Opening for both reading and writing keeps the contents, so the file's size stays the
         // same and only its content gives the damage away. The new byte is 127, outside the 40 to
         // 63 that Painted gives for "coin".
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(-3, std::ios::end);
         f.put('\x7f');
       }},
      {"a longer tail",
       [](const std::string& p) { std::ofstream(p, std::ios::binary | std::ios::app) << "more"; }},
      {"not an entry at all",
       [](const std::string& p) { std::ofstream(p, std::ios::binary | std::ios::trunc) << std::string(200, 'x'); }},
      {"a folder in its place",
       [](const std::string& p) {
         // The file has to go first, as a directory cannot be created over it.
         fs::remove(p);
         fs::create_directory(p);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = TempDir();
    {
      Launch first(dir, "v1");
      first.assets.Sprite("coin");
    }
    const std::string path = AssetDiskCache(dir.string(), "v1").PathFor("sprite", "coin");
    // Stops here if nothing was written, as the damage functions need a file to work on.
    ASSERT_TRUE(fs::exists(path));
    if (c.damage) c.damage(path);
    Launch second(dir, c.damage ? "v1" : "v2");
    ExpectSame(second.assets.Sprite("coin"), Painted("coin"));
    // The image alone would not show that the entry was refused; the count does.
    EXPECT_EQ(second.painted, 1);
    // With a folder in the entry's place the test asks only that the image be made again, not that
    // the folder be replaced.
    if (!fs::is_directory(path)) {
      // Replaced: a third launch finds it whole.
      Launch third(dir, c.damage ? "v1" : "v2");
      ExpectSame(third.assets.Sprite("coin"), Painted("coin"));
      EXPECT_EQ(third.painted, 0);
    }
    fs::remove_all(dir);
  }
}

TEST(AssetCache, ACacheThatCannotBeWrittenOnlyCostsTheMaking) {
  const fs::path dir = TempDir();
  // A folder cannot be created below a regular file whatever the user's permissions, so this fails
  // even for root.
  const fs::path blocked = dir / "file";
  std::ofstream(blocked) << "a file where the folder should be";
  Launch launch(blocked / "cache", "v1");
  ExpectSame(launch.assets.Sprite("coin"), Painted("coin"));
  ExpectSame(launch.assets.Sprite("coin"), Painted("coin"));
  // Both calls paint, which shows that the registry keeps no sprite in memory. A count of zero
  // elsewhere therefore means a read from disk.
  EXPECT_EQ(launch.painted, 2);
  fs::remove_all(dir);
}

TEST(AssetCache, NothingIsKeptWithoutASourceVersionOrAFolder) {
  const fs::path dir = TempDir();
  AssetRegistry unversioned;
  unversioned.SetSprites(Painted);
  unversioned.UseDiskCache(dir.string());
  EXPECT_EQ(unversioned.diskCache(), nullptr);
  // The sprite is still asked for, to show that making one writes nothing here.
  unversioned.Sprite("coin");
  EXPECT_TRUE(fs::is_empty(dir));
  AssetRegistry noFolder;
  noFolder.SetSourceVersion("v1");
  noFolder.UseDiskCache("");
  EXPECT_EQ(noFolder.diskCache(), nullptr);
  fs::remove_all(dir);
}

TEST(AssetCache, NamesThatSanitiseAlikeKeepTheirOwnEntries) {
  const AssetDiskCache cache("/tmp/x", "v1");
  // Replacing the slash with an underscore alone would give both names one file, and each would
  // overwrite the other's entry.
  EXPECT_NE(cache.PathFor("sprite", "a/b"), cache.PathFor("sprite", "a_b"));
  // Steps upward in a name must not lead out of the cache folder.
  EXPECT_EQ(fs::path(cache.PathFor("sprite", "../../etc/passwd")).parent_path(), fs::path("/tmp/x"));
}

TEST(AssetCache, TheDefaultFolderFollowsXdgCacheHome) {
  // Copies the value, since a later setenv may invalidate the pointer from getenv. An empty
  // optional means the variable was unset, which differs from set but empty.
  auto saved = [](const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const std::optional<std::string> xdg = saved("XDG_CACHE_HOME"), home = saved("HOME");
  setenv("XDG_CACHE_HOME", "/some/cache", 1);
  EXPECT_EQ(DefaultAssetCacheDir(), "/some/cache/flume/assets");
  setenv("XDG_CACHE_HOME", "relative", 1);  // a relative one is ignored, as XDG directories must be absolute
  setenv("HOME", "/home/p", 1);
  EXPECT_EQ(DefaultAssetCacheDir(), "/home/p/.cache/flume/assets");
  // Failed expectations do not leave the test, so the environment is put back either way. A
  // variable that was unset is removed, not set to an empty string.
  for (const auto& [name, value] : {std::pair{"XDG_CACHE_HOME", xdg}, std::pair{"HOME", home}}) {
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
}

}  // namespace
}  // namespace flume
