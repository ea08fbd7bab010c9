/*
 * Keeps a short board of best runs in memory and in a small text file. The store loads the file
 * once, on construction, through Parse; after that each run goes through Insert, and one that
 * earns a place makes Write replace the whole file with Format's text. Load clears saving_ when
 * the existing file has to stay where it is, and Write then does nothing. BestRuns::Enter is the
 * entry point for the game, bringing a run into range and dating it before it reaches the engine's
 * store.
 */
#include "platform/BestRuns.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SettingsFile.h"

namespace flume {

namespace fs = std::filesystem;

namespace best_runs {

namespace {

constexpr size_t kMaxLines = 1000;

// One field: a decimal integer, perhaps negative. Out of int64's range
// counts as absurd, as a value out of the field's range does.
enum class Field { Ok, NotANumber, OutOfRange };
// Checks the sign and digits first, so range is the only thing from_chars can still refuse: "-5"
// is read, "+5" and "-" are not numbers, and twenty nines are out of range.
Field ParseField(std::string_view s, int64_t* v) {
  if (s.empty()) return Field::NotANumber;
  const bool negative = s.front() == '-';
  const std::string_view digits = negative ? s.substr(1) : s;
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return Field::NotANumber;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
  if (ec == std::errc::result_out_of_range) return Field::OutOfRange;
  return ec == std::errc() && p == s.data() + s.size() ? Field::Ok : Field::NotANumber;
}

// The words are views into the line's text and must not outlive it.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

ParseResult Failed(ParseResult::Status status, std::string problem) {
  ParseResult r;
  r.status = status;
  r.problem = std::move(problem);
  return r;
}

}  // namespace

// Has to stay a strict order, false for equal runs, because Insert's binary search depends on it.
bool Ahead(const BestRun& a, const BestRun& b) {
  if (a.score != b.score) return a.score > b.score;
  return a.when < b.when;
}

// Expects `runs` to be in Ahead's order already.
int Insert(std::vector<BestRun>& runs, const BestRun& run, size_t keep) {
  // After every run it does not beat: a tie keeps the run that came first.
  const auto at = std::upper_bound(runs.begin(), runs.end(), run, Ahead);
  const auto place = static_cast<size_t>(at - runs.begin());
  // With ten runs kept and ten present, a run behind them all gets place 10 and is turned away
  // before the vector is touched.
  if (place >= keep) return -1;
  runs.insert(at, run);
  if (runs.size() > keep) runs.resize(keep);
  return static_cast<int>(place);
}

std::string Format(const std::vector<BestRun>& runs) {
  std::string out = std::string(kHeader) + "\n";
  for (const BestRun& r : runs)
    out += std::to_string(r.score) + " " + std::to_string(r.when) + " " + std::to_string(r.rider) + "\n";
  return out;
}

ParseResult Parse(std::string_view text) {
  using S = ParseResult::Status;
  if (text.size() > kMaxFileBytes)
    return Failed(S::Absurd, "larger than " + std::to_string(kMaxFileBytes / 1024) + " KiB");
  ParseResult r;
  size_t lineNo = 0;
  bool header = false;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    // Without a newline nl is npos and substr takes all that is left, so the last line needs no
    // line end.
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // an editor's line ends
    if (!header) {
      if (line != kHeader) return Failed(S::Corrupt, "the first line is not \"" + std::string(kHeader) + "\"");
      header = true;
      continue;
    }
    const std::vector<std::string_view> words = Words(line);
    if (words.empty()) continue;
    // lineNo counts the header and blank lines too, but a blank line past the limit is skipped
    // above and does not fail the file.
    if (lineNo > kMaxLines) return Failed(S::Absurd, "more than " + std::to_string(kMaxLines) + " lines");
    const std::string where = "line " + std::to_string(lineNo);
    if (words.size() != 3) return Failed(S::Corrupt, where + " is not a score, a date and a rider");
    int64_t v[3] = {};
    for (size_t i = 0; i < 3; ++i) {
      const Field f = ParseField(words[i], &v[i]);
      // The quoted word is cut to 40 characters, as a damaged file could hold one nearly as long
      // as itself.
      if (f == Field::NotANumber) return Failed(S::Corrupt, where + " holds \"" + std::string(words[i].substr(0, 40)) + "\", not a number");
      if (f == Field::OutOfRange) return Failed(S::Absurd, where + " holds a number out of range");
    }
    // Tested while still 64 bits wide: 2147483648 is refused here, where the cast below would
    // change its value.
    if (v[0] < 0 || v[0] > std::numeric_limits<int32_t>::max())
      return Failed(S::Absurd, where + ": a score of " + std::to_string(v[0]));
    if (v[1] < 0 || v[1] > kLatestWhen) return Failed(S::Absurd, where + ": a date out of range");
    if (v[2] < 0 || v[2] >= kRiders) return Failed(S::Absurd, where + ": rider " + std::to_string(v[2]));
    // Inserting sorts as it reads, so lines in any order give a proper board and only the best
    // kKept stay.
    Insert(r.runs, BestRun{static_cast<int32_t>(v[0]), v[1], static_cast<int32_t>(v[2])});
  }
  // Only an empty text gets here without a header; any other wrong first line has already
  // returned.
  if (!header) return Failed(S::Corrupt, "empty");
  return r;
}

std::string PathBeside(const std::string& settingsPath) {
  if (settingsPath.empty()) return {};
  return (fs::path(settingsPath).parent_path() / "best-runs.txt").string();
}

}  // namespace best_runs

BestRunsStore::BestRunsStore(std::string path) : path_(std::move(path)) {
  if (!path_.empty()) Load();
}

void BestRunsStore::Load() {
  namespace sf = settings_file;
  for (const std::string& t : sf::RemoveStaleTemporaries(path_))
    Diagnostic("best runs: removed \"" + t + "\", left by a write that was interrupted");
  const std::string quoted = "\"" + path_ + "\"";
  // Non-blocking, so that opening a pipe with no writer returns at once.
  const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // No file yet is normal: saving_ stays true, and the first run to earn a place creates it.
  if (fd < 0 && errno == ENOENT) return;
  std::string text, problem;
  bool absurd = false;
  if (fd < 0) {
    problem = std::strerror(errno);
  } else {
    struct stat st {};
    // Asks about the open descriptor, not the path, so the file checked is the one that is read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      // Reading a pipe would wait for a writer, and renaming over it would
      // destroy what someone put there: leave it alone.
      saving_ = false;
      Diagnostic("best runs file " + quoted +
                 " is not a regular file; left it alone, and this run's best runs are not saved");
      return;
    }
    // One byte past the limit tells an oversized file from a full one.
    char buf[16 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        problem = std::string("read error: ") + std::strerror(errno);
        break;
      }
      if (n == 0) break;
      text.append(buf, static_cast<size_t>(n));
      // Stops at most one buffer past the limit, so a huge file is not read whole; Parse then
      // calls it absurd.
      if (text.size() > best_runs::kMaxFileBytes) break;
    }
    ::close(fd);
  }
  if (problem.empty()) {
    best_runs::ParseResult r = best_runs::Parse(text);
    if (r.status == best_runs::ParseResult::Status::Read) {
      runs_ = std::move(r.runs);
      return;
    }
    absurd = r.status == best_runs::ParseResult::Status::Absurd;
    problem = r.problem;
  }
  // Keep the file for inspection and start an empty board.
  const std::string aside = sf::MoveAside(path_, absurd ? "absurd" : "corrupt");
  const std::string what = std::string(absurd ? "is not a board the game wrote" : "cannot be read") + " (" + problem + ")";
  if (aside.empty()) {
    saving_ = false;  // writing would destroy it
    Diagnostic("best runs file " + quoted + " " + what +
               " nor moved aside; the board starts empty, and this run's best runs are not saved");
  } else {
    Diagnostic("best runs file " + quoted + " " + what + "; moved it to \"" + aside +
               "\" and the board starts empty");
  }
}

int BestRunsStore::Enter(const BestRun& run) {
  const int place = best_runs::Insert(runs_, run);
  // A run that misses the board causes no write.
  if (place >= 0) Write();
  return place;
}

void BestRunsStore::Write() {
  if (path_.empty() || !saving_) return;
  std::error_code ec;
  const fs::path p(path_);
  // Passing ec keeps a failure from throwing; ec itself is not looked at, and the result of
  // Replace decides.
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  std::string error;
  if (!settings_file::Replace(path_, best_runs::Format(runs_), &error)) {
    // One message per streak of failures, as a success resets the flag. The board in memory keeps
    // every entry, so the next write that works saves them all.
    if (!writeFailed_) Diagnostic("best runs: " + error);
    writeFailed_ = true;
    return;
  }
  writeFailed_ = false;
}

namespace BestRuns {

int Enter(int32_t score, int32_t rider) {
  // Brought into the range Parse accepts, since a single bad line would get the whole file moved
  // aside at the next load. A score of -5 becomes 0, and so does a rider of 100.
  const BestRun run{std::max(score, 0), static_cast<int64_t>(std::time(nullptr)),
                    rider >= 0 && rider < best_runs::kRiders ? rider : 0};
  const int place = Engine::Current().bestRuns().Enter(run);
  TraceEvent("best-run", {{"score", run.score}, {"rider", run.rider}, {"place", place}});
  return place;
}

const std::vector<BestRun>& Top() { return Engine::Current().bestRuns().runs(); }

}  // namespace BestRuns

}  // namespace flume
