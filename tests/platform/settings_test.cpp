#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "EngineFixture.h"
#include "FolderFixture.h"
#include "platform/Settings.h"
#include "platform/SettingsFile.h"

using namespace flume;
namespace fs = std::filesystem;

namespace {
class SettingsFile : public flume::testing::FolderTest {
 protected:
  SettingsFile() : FolderTest("flume-settings", "settings.json") {}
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
  // One bad value costs its own key only, whatever kind of bad it is: a
  // number out of every range (1e400) included.
  Write(R"({"Coins": 5, "High Score": 3.5, "Sfx": "on", "Help": 99999999999, "DidRate": -7,
            "SSNUM": 1e400, "FirstTime": [1, {"a": [2]}], "Mfx": null, "RateCount": 1E2,
            "Character": 2, "Big": 123456789012345678901234567890})");
  SettingsStore s(file.string());
  EXPECT_EQ(s.values(), (std::map<std::string, int32_t, std::less<>>{{"Character", 2}, {"Coins", 5}, {"DidRate", -7}}));
  EXPECT_TRUE(fs::exists(file));
}

// A link planted where older versions put their temporary file is neither
// written through nor turned into the settings file.
TEST_F(SettingsFile, AWriteNeverGoesThroughAPlantedLink) {
  const fs::path victim = dir / "victim";
  std::ofstream(victim) << "precious";
  SettingsStore s(file.string());
  fs::create_symlink(victim, file.string() + ".tmp");
  s.SetInt("Coins", 9);
  s.Flush();
  EXPECT_EQ(Read(victim), "precious");
  EXPECT_EQ(fs::symlink_status(file).type(), fs::file_type::regular);
  EXPECT_EQ(SettingsStore(file.string()).GetInt("Coins"), 9);
  EXPECT_EQ(Beside("settings.json.tmp-").size(), 0u);  // the temporary file went with the rename
}

// A pipe at the settings path must not hang start-up (nobody writes to it),
// and is left as it is: nothing is renamed over it.
TEST_F(SettingsFile, APipeIsNeitherReadNorReplaced) {
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  SettingsStore s(file.string());
  EXPECT_FALSE(s.saving());
  s.SetInt("Coins", 4);
  s.Flush();
  EXPECT_EQ(s.GetInt("Coins"), 4);  // this run goes on in memory
  EXPECT_EQ(fs::symlink_status(file).type(), fs::file_type::fifo);
}

TEST_F(SettingsFile, BadFilesMovedAsideInOneSecondKeepTheirOwnCopies) {
  for (const char* text : {"{ first", "{ second"}) {
    Write(text);
    SettingsStore s(file.string());
  }
  std::set<std::string> kept;
  for (const fs::path& p : Beside("settings.json.corrupt-")) kept.insert(Read(p));
  EXPECT_EQ(kept, (std::set<std::string>{"{ first", "{ second"}));
}

TEST_F(SettingsFile, TemporaryFilesOfAnInterruptedWriteAreRemovedAtStart) {
  Write(R"({"Coins": 2})");
  for (const char* name : {"settings.json.tmp", "settings.json.tmp-k1ll3d00"})
    std::ofstream(dir / name) << R"({"Coins": 1})";
  std::ofstream(dir / "settings.json.tmpfile") << "not ours";
  SettingsStore s(file.string());
  EXPECT_EQ(s.GetInt("Coins"), 2);
  EXPECT_EQ(Beside("settings.json.tmp").size(), 1u);  // only the one that is not ours
}

// An absurd file (thousands of keys the game never uses before its own) keeps
// every key the game uses, a few others, and stays small from then on; the
// original is kept beside it.
TEST_F(SettingsFile, AnOversizedFileKeepsTheGamesKeysAndFewOthers) {
  std::string text = "{";
  for (int i = 0; i < 20000; ++i) text += "\"junk" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
  text += R"("Coins": 77, "High Score": 12})";
  Write(text);
  SettingsStore s(file.string(), {"Coins", "High Score", "Sfx"});
  EXPECT_EQ(s.GetInt("Coins"), 77);
  EXPECT_EQ(s.GetInt("High Score"), 12);
  EXPECT_EQ(s.values().size(), 2u + settings_file::Limits{}.maxOtherKeys);
  const auto aside = Beside("settings.json.oversized-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(Read(aside[0]), text);
  // Already written back under the usual name, small.
  EXPECT_LT(fs::file_size(file), 4096u);
  SettingsStore again(file.string(), {"Coins", "High Score", "Sfx"});
  EXPECT_EQ(again.GetInt("Coins"), 77);
  EXPECT_EQ(again.values().size(), s.values().size());
}

struct ParseCase {
  const char* name;
  std::string text;
  bool readable;
  std::map<std::string, int32_t, std::less<>> values;
};
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class SettingsParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SettingsParse, ReadsStrictJsonAndKeepsIntegers) {
  const ParseCase& c = GetParam();
  auto r = settings_file::Parse(c.text, {"Coins"});
  EXPECT_EQ(r.status == settings_file::ReadResult::Status::Read, c.readable) << r.problem;
  if (c.readable) {
    EXPECT_EQ(r.values, c.values);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SettingsParse,
    ::testing::Values(
        ParseCase{"Empty", "{}", true, {}},
        ParseCase{"ByteOrderMark", "\xEF\xBB\xBF{\"Coins\": 3}", true, {{"Coins", 3}}},
        ParseCase{"EscapedKeys", R"({"\u00e9t\u00E9": 1, "\ud83d\ude00": 2, "a\"b\\c": 3})", true,
                  {{"\xC3\xA9t\xC3\xA9", 1}, {"\xF0\x9F\x98\x80", 2}, {"a\"b\\c", 3}}},
        ParseCase{"RepeatedKeyLastWins", R"({"Coins": 1, "Coins": 2})", true, {{"Coins", 2}}},
        ParseCase{"Int32Edges", R"({"a": -2147483648, "b": 2147483647, "c": 2147483648, "d": -0})", true,
                  {{"a", -2147483648}, {"b", 2147483647}, {"d", 0}}},
        ParseCase{"KeyTooLong", "{\"" + std::string(300, 'k') + "\": 1, \"Coins\": 2}", true, {{"Coins", 2}}},
        ParseCase{"NotAnObject", "[1, 2]", false, {}},
        ParseCase{"TextAfterTheObject", R"({"Coins": 1} x)", false, {}},
        ParseCase{"TrailingComma", R"({"Coins": 1,})", false, {}},
        ParseCase{"LeadingZero", R"({"Coins": 01})", false, {}},
        ParseCase{"LoneSurrogate", R"({"\ud83d": 1})", false, {}},
        ParseCase{"IllFormedUtf8", "{\"\xC0\xAF\": 1}", false, {}},
        ParseCase{"Unterminated", R"({"Coins": 1)", false, {}},
        ParseCase{"NestedTooDeep", "{\"a\": " + std::string(100000, '[') + "}", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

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
