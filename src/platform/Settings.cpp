/*
 * Holds the game's integer settings in a map and mirrors them to one JSON file. Construction with
 * a path loads it once; from then on reads are served from the map, SetInt changes the map and
 * sets dirty_, and Flush writes the whole map. Loading also settles whether writing is allowed: if
 * the existing file is not a regular one, or is unreadable and could not be moved away, saving_
 * turns false and later changes stay in memory.
 */
#include "platform/Settings.h"

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/SettingsFile.h"

namespace flume {

namespace fs = std::filesystem;

// An empty variable counts as unset. With neither XDG_CONFIG_HOME nor HOME the path is relative to
// the working directory: ./.config/flume/settings.json.
std::string DefaultSettingsPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  fs::path base;
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home && *home ? home : ".") / ".config";
  }
  return (base / "flume" / "settings.json").string();
}

SettingsStore::SettingsStore(std::string path, std::vector<std::string> keys)
    : path_(std::move(path)), keys_(std::move(keys)) {
  if (!path_.empty()) Load();
}

void SettingsStore::Load() {
  namespace sf = settings_file;
  for (const std::string& t : sf::RemoveStaleTemporaries(path_))
    Diagnostic("settings: removed \"" + t + "\", left by a write that was interrupted");
  const sf::KeySet declared(keys_.begin(), keys_.end());
  sf::ReadResult r = sf::Read(path_, declared);
  const std::string quoted = "\"" + path_ + "\"";
  switch (r.status) {
    case sf::ReadResult::Status::Missing:
      // Nothing to read yet: the map stays empty and saving_ stays true, so a later Flush creates
      // the file.
      return;
    case sf::ReadResult::Status::NotRegular:
      // Reading a pipe would wait for a writer, and renaming over it would
      // destroy what someone put there: leave it alone.
      saving_ = false;
      Diagnostic("settings file " + quoted + " is " + r.problem +
                 ", not a regular file; left it alone, started from the defaults, and this run "
                 "saves no settings");
      return;
    case sf::ReadResult::Status::Bad: {
      // Keep the unreadable file for inspection and start from the defaults.
      const std::string aside = sf::MoveAside(path_, "corrupt");
      if (aside.empty()) {
        saving_ = false;  // writing would destroy it
        Diagnostic("settings file " + quoted + " cannot be read (" + r.problem +
                   ") nor moved aside; started from the defaults, and this run saves no settings");
      } else {
        Diagnostic("settings file " + quoted + " cannot be read (" + r.problem + "); moved it to \"" +
                   aside + "\" and started from the defaults");
      }
      return;
    }
    case sf::ReadResult::Status::Read:
      break;
  }
  values_ = std::move(r.values);
  for (const std::string& key : r.notInts)
    Diagnostic("settings: ignoring \"" + key.substr(0, 80) + "\", not a 32-bit integer");
  // notInts holds only the first few names while notIntCount counts them all: of ten bad values,
  // eight are named above and this reports 2 more.
  if (r.notIntCount > r.notInts.size())
    Diagnostic("settings: ignoring " + std::to_string(r.notIntCount - r.notInts.size()) +
               " more keys whose values are not 32-bit integers");
  if (r.droppedOtherKeys > 0) {
    // The next write leaves them out; the original stays beside it.
    const std::string aside = sf::MoveAside(path_, "oversized");
    dirty_ = true;  // what was kept goes back under the usual name at once
    Flush();
    Diagnostic("settings file " + quoted + " holds " + std::to_string(r.droppedOtherKeys) +
               " more keys than the game keeps; kept every key the game uses and " +
               std::to_string(sf::Limits{}.maxOtherKeys) + " others" +
               (aside.empty() ? std::string() : ", and moved the original to \"" + aside + "\""));
  }
}

int32_t SettingsStore::GetInt(std::string_view key, int32_t def) const {
  auto it = values_.find(key);
  return it == values_.end() ? def : it->second;
}

bool SettingsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void SettingsStore::SetInt(std::string_view key, int32_t value) {
  auto it = values_.find(key);
  if (it != values_.end() && it->second == value) {
    dirty_ = true;  // rewrite anyway: the caller expects it on disk
    return;
  }
  values_[std::string(key)] = value;
  dirty_ = true;
}

void SettingsStore::Flush() {
  // Without a path or with saving off, the change stays in values_ and the flag is dropped, as
  // there is nothing to retry.
  if (!dirty_ || path_.empty() || !saving_) {
    dirty_ = false;
    return;
  }
  dirty_ = false;
  std::error_code ec;
  fs::path p(path_);
  // A directory that cannot be created is not reported here; Replace then fails to create its
  // temporary file and supplies the message.
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values_) j[k] = v;
  std::string error;
  if (!settings_file::Replace(path_, j.dump(2) + "\n", &error)) {
    // Only the first failure in a row is reported, but dirty_ is set again so that the next Flush
    // retries; a success re-arms the report.
    if (!writeFailed_) Diagnostic("settings: " + error);
    writeFailed_ = true;
    dirty_ = true;
    return;
  }
  writeFailed_ = false;
}

}  // namespace flume
