#pragma once
// Persistent integers under text keys, kept in a JSON file. A write is on disk
// by the end of the frame in which it was made (temporary file, flush, rename).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace flume {

class SettingsStore {
 public:
  // Loads the file; one that cannot be read is moved aside with a warning and
  // the store starts empty. An empty path keeps everything in memory.
  // `keys` are the keys the game uses: always kept, while a file with many
  // others keeps only a few of those (see SettingsFile.h).
  explicit SettingsStore(std::string path = {}, std::vector<std::string> keys = {});
  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
  void SetInt(std::string_view key, int32_t value);
  bool HasKey(std::string_view key) const;
  // Writes pending changes; the engine calls it at the end of every frame.
  void Flush();
  const std::string& path() const { return path_; }
  // False when the file is not one the store may replace (a pipe, say):
  // this run's settings then live in memory only.
  bool saving() const { return saving_; }
  const std::map<std::string, int32_t, std::less<>>& values() const { return values_; }

 private:
  void Load();
  std::string path_;
  std::map<std::string, int32_t, std::less<>> values_;
  std::vector<std::string> keys_;
  bool saving_ = true;
  bool dirty_ = false;
  bool writeFailed_ = false;  // report a failing disk once, keep retrying
};

// $XDG_CONFIG_HOME/flume/settings.json, or ~/.config/flume/settings.json.
std::string DefaultSettingsPath();

namespace Settings {
int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
void SetInt(std::string_view key, int32_t value);
bool HasKey(std::string_view key);
}  // namespace Settings

}  // namespace flume
