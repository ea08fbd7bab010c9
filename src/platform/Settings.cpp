#include "platform/Settings.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/Log.h"

namespace flume {

namespace fs = std::filesystem;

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

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {
  if (!path_.empty()) Load();
}

void SettingsStore::Load() {
  std::error_code ec;
  if (!fs::exists(path_, ec)) return;
  std::ifstream in(path_, std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  nlohmann::json j = nlohmann::json::parse(buf.str(), nullptr, /*allow_exceptions=*/false);
  if (!in || j.is_discarded() || !j.is_object()) {
    // Keep the unreadable file for inspection and start from the defaults.
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    std::string aside = path_ + ".corrupt-" + std::to_string(stamp);
    fs::rename(path_, aside, ec);
    Diagnostic("settings file \"" + path_ + "\" cannot be read; moved it to \"" + aside +
               "\" and started from the defaults");
    return;
  }
  for (auto& [key, value] : j.items()) {
    if (value.is_number_integer()) {
      auto v = value.get<int64_t>();
      if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
        values_[key] = static_cast<int32_t>(v);
        continue;
      }
    }
    Diagnostic("settings: ignoring \"" + key + "\", not a 32-bit integer");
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
  if (!dirty_ || path_.empty()) {
    dirty_ = false;
    return;
  }
  dirty_ = false;
  std::error_code ec;
  fs::path p(path_);
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values_) j[k] = v;
  const std::string tmp = path_ + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << j.dump(2) << '\n';
    out.flush();
    if (!out) {
      if (!writeFailed_) Diagnostic("settings: cannot write \"" + tmp + "\"");
      writeFailed_ = true;
      dirty_ = true;
      return;
    }
  }
  fs::rename(tmp, path_, ec);
  if (ec) {
    if (!writeFailed_) Diagnostic("settings: cannot replace \"" + path_ + "\": " + ec.message());
    writeFailed_ = true;
    dirty_ = true;
    return;
  }
  writeFailed_ = false;
}

}  // namespace flume
