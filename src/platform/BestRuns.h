#pragma once
// The best runs kept on this device: a local leaderboard for a device that has
// no online one. A few lines of text in a file beside the settings:
//
//   flume best runs 1
//   290 1798012345 2
//
// the first line names the format, then one run a line: its score, when it
// ended (seconds since 1970, UTC) and its rider's number. Written the way the
// settings file is (a fresh temporary file of our own, renamed over the old
// one); a file that cannot be a board is moved aside and the board starts
// empty.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace flume {

struct BestRun {
  int32_t score = 0;   // as shown to the player, never negative
  int64_t when = 0;    // seconds since 1970, UTC
  int32_t rider = 0;   // the rider's number, from 0
  bool operator==(const BestRun&) const = default;
};

namespace best_runs {

inline constexpr size_t kKept = 10;
inline constexpr char kHeader[] = "flume best runs 1";
// Beyond these a file is not one the game wrote: it is moved aside.
inline constexpr size_t kMaxFileBytes = 64 * 1024;
inline constexpr int64_t kLatestWhen = 253402300799;  // the last second of the year 9999
inline constexpr int32_t kRiders = 100;

// The board's order: higher scores first; of equal scores the earlier run,
// which reached it first. Runs equal in both keep the order they came in.
bool Ahead(const BestRun& a, const BestRun& b);
// Puts `run` in its place and keeps the first `keep`; its place from 0, or -1
// when it did not make the board (a run level with the last one does not).
int Insert(std::vector<BestRun>& runs, const BestRun& run, size_t keep = kKept);

std::string Format(const std::vector<BestRun>& runs);

struct ParseResult {
  enum class Status { Read, Corrupt, Absurd };
  Status status = Status::Read;
  std::vector<BestRun> runs;  // Read: in the board's order, at most kKept
  std::string problem;        // Corrupt, Absurd: what is wrong, for a message
};
ParseResult Parse(std::string_view text);

// "best-runs.txt" in the folder of the settings file; empty for an empty path
// (settings in memory only, and so the board).
std::string PathBeside(const std::string& settingsPath);

}  // namespace best_runs

class BestRunsStore {
 public:
  // Loads the file. Missing: an empty board. Not a regular file (a pipe, a
  // directory): left alone, and this run's board lives in memory only.
  // Unreadable, corrupt or absurd: moved aside under a new name, with a
  // message, and the board starts empty. An empty path keeps it in memory.
  explicit BestRunsStore(std::string path = {});
  // Enters a finished run and writes the board at once if it changed; its
  // place from 0, or -1.
  int Enter(const BestRun& run);
  const std::vector<BestRun>& runs() const { return runs_; }
  const std::string& path() const { return path_; }
  bool saving() const { return saving_; }

 private:
  void Load();
  void Write();
  std::string path_;
  std::vector<BestRun> runs_;
  bool saving_ = true;
  bool writeFailed_ = false;  // report a failing disk once, keep trying
};

namespace BestRuns {
// Enters a run that has just ended, dated now; its place from 0, or -1.
int Enter(int32_t score, int32_t rider);
const std::vector<BestRun>& Top();
}  // namespace BestRuns

}  // namespace flume
