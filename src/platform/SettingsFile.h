#pragma once
// The settings file on disk: a flat JSON object of integers. Reading streams
// the file (it is never held whole, whatever its size) and keeps what it can
// one key at a time; writing goes through a temporary file of our own that
// is then renamed over the old one, so a kill never leaves it half-written.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace flume::settings_file {

using Values = std::map<std::string, int32_t, std::less<>>;
using KeySet = std::set<std::string, std::less<>>;

// A settings file holds a handful of short keys. Keys the game declares are
// always kept; others (a newer version's, a hand edit's) are kept up to
// these limits, so that an absurd file cannot make every write rewrite it.
struct Limits {
  size_t maxOtherKeys = 64;
  size_t maxKeyBytes = 256;
  size_t maxDepth = 256;  // nesting of values the game ignores anyway
};

struct ReadResult {
  enum class Status {
    Missing,     // no file: a first launch
    Read,        // parsed; `values` holds what was kept
    NotRegular,  // a pipe, directory or device: not opened for reading
    Bad,         // unreadable or not a JSON object: `problem` says why
  };
  Status status = Status::Missing;
  Values values;
  std::string problem;             // Bad and NotRegular: what is wrong, for a message
  std::vector<std::string> notInts;  // keys ignored for their value (the first few)
  size_t notIntCount = 0;          // all of them
  size_t droppedOtherKeys = 0;     // undeclared keys beyond the limits
};

ReadResult Read(const std::string& path, const KeySet& declared, const Limits& limits = {});
// The same parse over text in memory.
ReadResult Parse(std::string_view text, const KeySet& declared, const Limits& limits = {});

// Writes `contents` to a new temporary file beside `path`, created
// exclusively and never through a link, then renames it over `path`.
// False with a reason when any step fails; no temporary file is left.
bool Replace(const std::string& path, std::string_view contents, std::string* error);

// Renames `path` to `<path>.<tag>-<unix seconds>`, adding -1, -2... until
// the name is free, never replacing anything. The new name, or empty.
std::string MoveAside(const std::string& path, std::string_view tag);

// Temporary files beside `path` left by a run that was killed while
// writing; they are removed. Returns their names.
std::vector<std::string> RemoveStaleTemporaries(const std::string& path);

}  // namespace flume::settings_file
