#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EngineFixture.h"
#include "platform/Settings.h"

using namespace flume;
namespace fs = std::filesystem;

namespace {
class SettingsFile : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() /
                 ("flume-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::path file = dir / "settings.json";
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const std::string& text) { std::ofstream(file) << text; }
};
}  // namespace

TEST_F(SettingsFile, ValuesPersistAcrossStores) {
  {
    SettingsStore s(file.string());
    EXPECT_EQ(s.GetInt("High Score"), 0);
    EXPECT_EQ(s.GetInt("SSNUM", 1), 1);
    s.SetInt("High Score", 42);
    s.SetInt("Sfx", 1);
    s.Flush();
  }
  SettingsStore again(file.string());
  EXPECT_EQ(again.GetInt("High Score"), 42);
  EXPECT_EQ(again.GetInt("Sfx"), 1);
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
}

TEST_F(SettingsFile, ACorruptFileIsMovedAsideAndDefaultsUsed) {
  Write("{ this is not json");
  SettingsStore s(file.string());
  EXPECT_EQ(s.GetInt("Coins"), 0);
  EXPECT_FALSE(fs::exists(file));
  int aside = 0;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().starts_with("settings.json.corrupt-")) ++aside;
  EXPECT_EQ(aside, 1);
  s.SetInt("Coins", 3);
  s.Flush();
  EXPECT_EQ(SettingsStore(file.string()).GetInt("Coins"), 3);
}

TEST_F(SettingsFile, ValuesThatAreNot32BitIntegersAreIgnored) {
  Write(R"({"Coins": 5, "High Score": 3.5, "Sfx": "on", "Help": 99999999999, "DidRate": -7})");
  SettingsStore s(file.string());
  EXPECT_EQ(s.GetInt("Coins"), 5);
  EXPECT_FALSE(s.HasKey("High Score"));
  EXPECT_FALSE(s.HasKey("Sfx"));
  EXPECT_FALSE(s.HasKey("Help"));
  EXPECT_EQ(s.GetInt("DidRate"), -7);
}

TEST_F(SettingsFile, AWriteIsOnDiskByTheEndOfItsFrame) {
  Engine engine(EngineConfig{.settingsPath = file.string()});
  struct Writer : Script {
    void Update() override { Settings::SetInt("Help", 1); }
  };
  engine.BeginBuild();
  Objects::Create("w")->AddComponent<Writer>();
  engine.EndBuild();
  engine.Frame(1 / 60.f);
  EXPECT_EQ(SettingsStore(file.string()).GetInt("Help"), 1);
}
