#pragma once
// Painted images and synthesised sounds kept on disk between launches, so
// that a launch reads in a millisecond what took tens or hundreds to make.
// An entry is keyed by what went into making it: its kind, its name, the
// sample rate of a sound, and the version of the code that made it (the
// game's content registers a hash of its generators' sources). A missing
// entry, one made by other code (stale), or one that fails its checks (a
// short file, a bad size, a checksum that does not match) reads as a miss:
// the asset is made again and the entry replaced, without a word. Entries
// are written to a temporary file and renamed into place, so a reader never
// sees half of one. Failing to write only means the next launch makes it again.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Assets.h"

namespace flume {

class AssetDiskCache {
 public:
  // Entries live in `dir` (made when first written).
  AssetDiskCache(std::string dir, std::string codeVersion);

  std::optional<ImageData> LoadImage(std::string_view kind, std::string_view name) const;
  void StoreImage(std::string_view kind, std::string_view name, const ImageData& image) const;
  std::optional<std::vector<float>> LoadSound(std::string_view name, int sampleRate) const;
  void StoreSound(std::string_view name, int sampleRate, const std::vector<float>& samples) const;

  // The file that holds an entry (for tests and the curious).
  std::string PathFor(std::string_view kind, std::string_view name, int sampleRate = 0) const;
  const std::string& dir() const { return dir_; }

 private:
  uint64_t KeyOf(std::string_view kind, std::string_view name, int sampleRate) const;
  std::optional<std::string> Read(std::string_view kind, std::string_view name, int sampleRate) const;
  void Write(std::string_view kind, std::string_view name, int sampleRate, const std::string& header,
             const void* payload, size_t bytes) const;

  std::string dir_;
  std::string codeVersion_;
};

// $XDG_CACHE_HOME/flume/assets (an absolute XDG_CACHE_HOME only), else
// $HOME/.cache/flume/assets; empty when neither can be had.
std::string DefaultAssetCacheDir();

}  // namespace flume
