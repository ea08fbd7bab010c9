// The board of best runs kept on the device: its order, its file (a round
// trip, bad files moved aside, files it must not read or replace).

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "FolderFixture.h"
#include "platform/BestRuns.h"

using namespace flume;
namespace fs = std::filesystem;

namespace {

using Status = best_runs::ParseResult::Status;

class BestRunsFile : public flume::testing::FolderTest {
 protected:
  BestRunsFile() : FolderTest("flume-best-runs", "best-runs.txt") {}
};

std::vector<int32_t> Scores(const std::vector<BestRun>& runs) {
  std::vector<int32_t> out;
  for (const BestRun& r : runs) out.push_back(r.score);
  return out;
}

TEST(BestRunsOrder, BestFirstTiesToTheEarlierRunAndTenKept) {
  std::vector<BestRun> runs;
  EXPECT_EQ(best_runs::Insert(runs, {100, 50, 0}), 0);
  EXPECT_EQ(best_runs::Insert(runs, {300, 60, 1}), 0);
  EXPECT_EQ(best_runs::Insert(runs, {100, 40, 2}), 1);  // same score, earlier: ahead
  EXPECT_EQ(best_runs::Insert(runs, {100, 70, 3}), 3);  // same score, later: behind
  EXPECT_EQ(best_runs::Insert(runs, {100, 70, 1}), 4);  // the same in both: after the one that came first
  EXPECT_EQ(runs, (std::vector<BestRun>{{300, 60, 1}, {100, 40, 2}, {100, 50, 0}, {100, 70, 3}, {100, 70, 1}}));

  for (int i = 0; i < 5; ++i) best_runs::Insert(runs, {200 + i, 80, 0});
  ASSERT_EQ(runs.size(), 10u);
  // A full board: level with the last does not make it, above it pushes the last out.
  EXPECT_EQ(best_runs::Insert(runs, {100, 90, 0}), -1);
  EXPECT_EQ(best_runs::Insert(runs, {0, 1, 0}), -1);
  EXPECT_EQ(best_runs::Insert(runs, {150, 90, 0}), 6);
  EXPECT_EQ(Scores(runs), (std::vector<int32_t>{300, 204, 203, 202, 201, 200, 150, 100, 100, 100}));
  EXPECT_EQ(runs.back(), (BestRun{100, 70, 3}));
}

TEST_F(BestRunsFile, RoundTripAndAMissingFileIsAnEmptyBoard) {
  {
    BestRunsStore s(file.string());
    EXPECT_TRUE(s.runs().empty());
    EXPECT_FALSE(fs::exists(file));  // nothing to write until a run ends
    s.Enter({290, 1798012345, 2});
    s.Enter({0, 1798012400, 0});
    s.Enter({2147483647, 253402300799, 99});
  }
  EXPECT_EQ(Read(file), "flume best runs 1\n2147483647 253402300799 99\n290 1798012345 2\n0 1798012400 0\n");
  BestRunsStore again(file.string());
  EXPECT_EQ(again.runs(), (std::vector<BestRun>{{2147483647, 253402300799, 99}, {290, 1798012345, 2}, {0, 1798012400, 0}}));
  EXPECT_TRUE(again.saving());
  EXPECT_TRUE(Beside("best-runs.txt.").empty());  // no temporary file left
}

TEST_F(BestRunsFile, AHandEditedFileIsPutInOrderAndCutToTheBoard) {
  std::string text = "flume best runs 1\r\n\n  5\t10  1\n";
  for (int i = 0; i < 12; ++i) text += std::to_string(i * 10) + " 100 0\n";
  Write(text);
  BestRunsStore s(file.string());
  EXPECT_EQ(Scores(s.runs()), (std::vector<int32_t>{110, 100, 90, 80, 70, 60, 50, 40, 30, 20}));
  EXPECT_TRUE(fs::exists(file));
}

struct BadCase {
  const char* name;
  std::string text;
  Status status;
};
class BestRunsParse : public ::testing::TestWithParam<BadCase> {};

TEST_P(BestRunsParse, RefusesWhatTheGameNeverWrites) {
  const best_runs::ParseResult r = best_runs::Parse(GetParam().text);
  EXPECT_EQ(r.status, GetParam().status) << r.problem;
  EXPECT_FALSE(r.problem.empty());
  EXPECT_TRUE(r.runs.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BestRunsParse,
    ::testing::Values(BadCase{"Empty", "", Status::Corrupt},
                      BadCase{"NoHeader", "290 1798012345 2\n", Status::Corrupt},
                      BadCase{"OtherFormat", "{\"High Score\": 3}", Status::Corrupt},
                      BadCase{"TwoFields", "flume best runs 1\n290 1798012345\n", Status::Corrupt},
                      BadCase{"NotANumber", "flume best runs 1\n290 yesterday 2\n", Status::Corrupt},
                      BadCase{"Fraction", "flume best runs 1\n29.5 1798012345 2\n", Status::Corrupt},
                      BadCase{"NegativeScore", "flume best runs 1\n-3 1798012345 2\n", Status::Absurd},
                      BadCase{"HugeScore", "flume best runs 1\n2147483648 1798012345 2\n", Status::Absurd},
                      BadCase{"BeyondInt64", "flume best runs 1\n99999999999999999999 1 2\n", Status::Absurd},
                      BadCase{"FarFuture", "flume best runs 1\n1 253402300800 2\n", Status::Absurd},
                      BadCase{"UnknownRider", "flume best runs 1\n1 1798012345 100\n", Status::Absurd},
                      BadCase{"TooManyLines", "flume best runs 1\n" + std::string(2000, '\n') + "1 1 1\n",
                              Status::Absurd},
                      BadCase{"TooLarge", "flume best runs 1\n" + std::string(70000, ' '), Status::Absurd}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BestRunsFile, CorruptAndAbsurdFilesAreMovedAsideWithAMessage) {
  for (const auto& [text, tag] : {std::pair<std::string, std::string>{"flume best runs 1\n12 pm 3\n", "corrupt"},
                                  {"flume best runs 1\n-5 1 1\n", "absurd"}}) {
    SCOPED_TRACE(tag);
    Write(text);
    ::testing::internal::CaptureStderr();
    BestRunsStore s(file.string());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(s.runs().empty());
    EXPECT_FALSE(fs::exists(file));
    const std::vector<fs::path> aside = Beside("best-runs.txt." + tag + "-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(Read(aside[0]), text);
    EXPECT_NE(err.find(aside[0].string()), std::string::npos) << err;
    // The board starts over under the usual name.
    s.Enter({7, 1, 0});
    EXPECT_EQ(BestRunsStore(file.string()).runs().size(), 1u);
    fs::remove(aside[0]);
  }
}

// A pipe (nobody writes to it: opening must not wait) or a directory at the
// board's path is neither read nor replaced; the board lives in memory.
TEST_F(BestRunsFile, WhatIsNotARegularFileIsLeftAlone) {
  for (const bool pipe : {true, false}) {
    SCOPED_TRACE(pipe ? "pipe" : "directory");
    if (pipe)
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    else
      fs::create_directory(file);
    BestRunsStore s(file.string());
    EXPECT_FALSE(s.saving());
    EXPECT_EQ(s.Enter({4, 1, 0}), 0);
    EXPECT_EQ(s.runs().size(), 1u);
    EXPECT_EQ(fs::symlink_status(file).type(), pipe ? fs::file_type::fifo : fs::file_type::directory);
    EXPECT_TRUE(Beside("best-runs.txt.").empty());
    fs::remove(file);
  }
}

// Links planted at the temporary names (the fixed one and one of the unique
// ones) are neither written through nor turned into the board.
TEST_F(BestRunsFile, AWriteNeverGoesThroughAPlantedLink) {
  const fs::path victim = dir / "victim";
  std::ofstream(victim) << "precious";
  fs::create_symlink(victim, file.string() + ".tmp-abcd1234");
  BestRunsStore s(file.string());  // removes the stale link itself, never its target
  EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(file.string() + ".tmp-abcd1234"))));
  fs::create_symlink(victim, file.string() + ".tmp");
  s.Enter({12, 1, 0});
  EXPECT_EQ(Read(victim), "precious");
  EXPECT_EQ(fs::symlink_status(file).type(), fs::file_type::regular);
  EXPECT_EQ(BestRunsStore(file.string()).runs(), (std::vector<BestRun>{{12, 1, 0}}));
}

TEST(BestRunsPath, BesideTheSettings) {
  EXPECT_EQ(best_runs::PathBeside("/home/a/.config/flume/settings.json"), "/home/a/.config/flume/best-runs.txt");
  EXPECT_EQ(best_runs::PathBeside("settings.json"), "best-runs.txt");
  EXPECT_EQ(best_runs::PathBeside(""), "");
}

}  // namespace
