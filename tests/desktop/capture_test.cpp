// Capture file names: relative names stay inside the capture folder; names
// that would leave it are refused. PNG files hold the window's pixels.

#include <gtest/gtest.h>

#include <filesystem>

#include "desktop/Capture.h"
#include "desktop_support.h"

namespace {

namespace fs = std::filesystem;
using flume::ResolveCapturePath;

TEST(CapturePath, RelativeNamesGoIntoTheFolderAndEscapesAreRefused) {
  const fs::path dir = flume::testing::TempDir("paths");
  const std::string folder = (dir / "caps").string();
  struct Case {
    std::string name;
    bool accepted;
    std::string expected;  // relative to the folder, when accepted
  } cases[] = {
      {"Level3-1.png", true, "Level3-1.png"},
      {"shots/Video0.png", true, "shots/Video0.png"},
      {"./a.png", true, "a.png"},
      {(dir / "caps" / "inside.png").string(), true, "inside.png"},
      {"../up.png", false, ""},
      {"shots/../../up.png", false, ""},
      {"a/../b.png", false, ""},  // ".." is refused even when it would stay inside
      {"/etc/flume.png", false, ""},
      {(dir / "capsule.png").string(), false, ""},  // a sibling sharing the prefix
      {"", false, ""},
      {"shots/", false, ""},
  };
  for (const Case& c : cases) {
    std::string path, reason;
    const bool ok = ResolveCapturePath(folder, c.name, &path, &reason);
    EXPECT_EQ(ok, c.accepted) << c.name << " -> " << path << " / " << reason;
    if (ok && c.accepted) {
      EXPECT_EQ(fs::path(path), fs::weakly_canonical(dir / "caps") / c.expected) << c.name;
    }
    if (!ok) {
      EXPECT_FALSE(reason.empty()) << c.name;
    }
  }
  fs::remove_all(dir);
}

// Links inside the capture folder: one that leads out of it is refused,
// whether it stands for a folder of the name or for the file itself.
TEST(CapturePath, LinksThatLeadOutOfTheFolderAreRefused) {
  const fs::path dir = flume::testing::TempDir("links");
  const fs::path caps = dir / "caps";
  fs::create_directories(caps / "sub");
  fs::create_directories(dir / "outside");
  fs::create_directory_symlink(dir / "outside", caps / "link");
  fs::create_directory_symlink(caps / "sub", caps / "inner");
  fs::create_symlink(dir / "outside" / "new.png", caps / "dangling.png");
  flume::testing::WriteFile(dir / "outside" / "old.png", "x");
  fs::create_symlink(dir / "outside" / "old.png", caps / "old.png");
  struct Case {
    std::string name;
    bool accepted;
  } cases[] = {
      {"link/x.png", false},
      {"link/deeper/x.png", false},
      {(caps / "link" / "x.png").string(), false},
      {"dangling.png", false},
      {"old.png", false},
      {"inner/x.png", true},  // a link that stays inside is fine
      {"sub/x.png", true},
  };
  for (const Case& c : cases) {
    std::string path, reason;
    EXPECT_EQ(ResolveCapturePath(caps.string(), c.name, &path, &reason), c.accepted)
        << c.name << " -> " << path << " / " << reason;
  }
  // Writing never goes through a link, even one planted after the check.
  std::vector<unsigned char> px(4, 0);
  std::string reason;
  EXPECT_FALSE(flume::WritePng((caps / "dangling.png").string(), 1, 1, px, &reason));
  EXPECT_FALSE(fs::exists(dir / "outside" / "new.png"));
  fs::remove_all(dir);
}

TEST(CapturePath, DefaultFolderFollowsXdgDataHome) {
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", "/tmp/xdg-data", 1);
  EXPECT_EQ(flume::DefaultCaptureDir(), "/tmp/xdg-data/flume/captures");
  unsetenv("XDG_DATA_HOME");
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : ".";
  EXPECT_EQ(flume::DefaultCaptureDir(), (fs::path(home) / ".local/share/flume/captures").string());
  if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

TEST(CapturePng, WritesMissingFoldersAndFailsWithAReason) {
  const fs::path dir = flume::testing::TempDir("png");
  std::vector<unsigned char> px(4 * 3 * 2, 200);
  std::string reason;
  EXPECT_TRUE(flume::WritePng((dir / "a" / "b" / "x.png").string(), 3, 2, px, &reason)) << reason;
  const std::string bytes = flume::testing::Slurp(dir / "a" / "b" / "x.png");
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  flume::testing::WriteFile(dir / "file", "x");
  EXPECT_FALSE(flume::WritePng((dir / "file" / "y.png").string(), 3, 2, px, &reason));
  EXPECT_FALSE(reason.empty());
  fs::remove_all(dir);
}

}  // namespace
