/*
 * Keeps each image or sound in one file, a fixed Header followed by the raw payload. The Store
 * functions fill in the header and pass both parts to Write(); the Load functions take the file's
 * bytes from Read(), which has already checked them, and unpack the payload. The code version goes
 * into the key but not the file name, so an entry made by other code is found, refused and later
 * overwritten in place. Header and samples are stored as they lie in memory, so byte order and
 * layout must match between writer and reader.
 */
#include "platform/AssetCache.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/SettingsFile.h"

namespace flume {

namespace {

namespace fs = std::filesystem;

constexpr char kMagic[8] = {'F', 'L', 'U', 'M', 'E', 'A', 'C', '1'};
// Far beyond anything the game makes: a bigger header is a damaged file.
constexpr uint64_t kMaxPayloadBytes = 256ull << 20;
// The payload limit binds as well: at 4 bytes a pixel, an image 16384 wide reaches 256 MiB at a
// height of 4096.
constexpr int kMaxImageSide = 16384;

// Each byte is xored in before the multiply, as in FNV-1a. Passing an earlier result as `h`
// continues that hash, which is how KeyOf() joins several strings.
uint64_t Fnv(std::string_view bytes, uint64_t h = 1469598103934665603ull) {
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

// A checksum of the payload, eight bytes at a time (a launch checks megabytes).
uint64_t Checksum(const void* data, size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(data);
  // The length is part of the starting value. A payload of 20 bytes is then taken as two 8-byte
  // words and four single bytes.
  uint64_t h = 0x9e3779b97f4a7c15ull ^ bytes;
  size_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    uint64_t w;
    // memcpy reads the word whatever the alignment of the payload, which a pointer cast would not
    // allow.
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 0xff51afd7ed558ccdull;
    // Multiplication carries changes only towards the higher bits; this shift brings them back
    // down before the next word.
    h ^= h >> 29;
  }
  for (; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// The fixed-size fields of an entry, in the order they are stored.
struct Header {
  // This layout is the file format. Adding, moving or resizing a field changes how files already
  // on disk are read, so such a change needs a new kMagic or code version.
  char magic[8];
  uint64_t key;
  int32_t width, height, border;
  float borderCanvas;
  int32_t known;
  int32_t sampleRate;
  uint64_t payloadBytes;
  uint64_t checksum;
};

std::string Sanitized(std::string_view name) {
  std::string out;
  // The cast is needed because isalnum is undefined for negative char values. As an example,
  // "ui/Button 1" becomes "ui_Button_1".
  for (char c : name) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') ? c : '_';
  if (out.size() > 64) out.resize(64);
  return out;
}

}  // namespace

AssetDiskCache::AssetDiskCache(std::string dir, std::string codeVersion)
    : dir_(std::move(dir)), codeVersion_(std::move(codeVersion)) {}

uint64_t AssetDiskCache::KeyOf(std::string_view kind, std::string_view name, int sampleRate) const {
  uint64_t h = Fnv(kind);
  // The zero byte marks where one part ends, so kind "ab" with name "c" doesn't feed in the same
  // bytes as "a" with "bc". The length of 1 must be given, since a string_view made from "\0"
  // alone is empty.
  h = Fnv(std::string_view("\0", 1), h);
  h = Fnv(name, h);
  h = Fnv(std::string_view("\0", 1), h);
  h = Fnv(std::to_string(sampleRate), h);
  h = Fnv(std::string_view("\0", 1), h);
  return Fnv(codeVersion_, h);
}

std::string AssetDiskCache::PathFor(std::string_view kind, std::string_view name, int sampleRate) const {
  // The name's own hash keeps two names that sanitise alike apart.
  char tag[20];
  std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(Fnv(name) & 0xffffffffu));
  std::string file(kind);
  file.append("-").append(Sanitized(name)).append("-").append(tag);
  // Images pass a rate of 0 and get no suffix. A sound "jump" at 44100 is named sound-jump-, eight
  // hex digits, then -44100.bin, so each rate has its own file.
  if (sampleRate > 0) file.append("-").append(std::to_string(sampleRate));
  file.append(".bin");
  return (fs::path(dir_) / file).string();
}

std::optional<std::string> AssetDiskCache::Read(std::string_view kind, std::string_view name,
                                                int sampleRate) const {
  const std::string path = PathFor(kind, name, sampleRate);
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // Tested before the buffer is allocated, so a damaged, oversized file doesn't cost that much
  // memory. A failed tellg() gives -1 and is refused here too.
  if (size < static_cast<std::streamoff>(sizeof(Header)) ||
      static_cast<uint64_t>(size) > kMaxPayloadBytes + sizeof(Header))
    return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), size)) return std::nullopt;
  Header h;
  std::memcpy(&h, bytes.data(), sizeof h);
  // The order matters: payloadBytes must equal the bytes really present before Checksum() uses it
  // as a length, or it could read past the buffer.
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.key != KeyOf(kind, name, sampleRate) ||
      h.sampleRate != sampleRate || h.payloadBytes != bytes.size() - sizeof h ||
      h.checksum != Checksum(bytes.data() + sizeof h, h.payloadBytes))
    return std::nullopt;
  return bytes;
}

void AssetDiskCache::Write(std::string_view kind, std::string_view name, int sampleRate, const std::string& header,
                           const void* payload, size_t bytes) const {
  // With an error_code a failure doesn't throw; the entry is simply not stored.
  std::error_code ec;
  fs::create_directories(dir_, ec);
  if (ec) return;
  std::string contents = header;
  contents.append(static_cast<const char*>(payload), bytes);
  const std::string path = PathFor(kind, name, sampleRate);
  settings_file::RemoveStaleTemporaries(path);
  settings_file::Replace(path, contents, nullptr);
}

std::optional<ImageData> AssetDiskCache::LoadImage(std::string_view kind, std::string_view name) const {
  std::optional<std::string> bytes = Read(kind, name, 0);
  if (!bytes) return std::nullopt;
  Header h;
  std::memcpy(&h, bytes->data(), sizeof h);
  // The casts make the product 64-bit before it is multiplied out. The payload must fit exactly:
  // 64 x 32 pixels need 8192 bytes.
  if (h.width <= 0 || h.height <= 0 || h.width > kMaxImageSide || h.height > kMaxImageSide ||
      h.payloadBytes != static_cast<uint64_t>(h.width) * static_cast<uint64_t>(h.height) * 4)
    return std::nullopt;
  ImageData img;
  img.width = h.width;
  img.height = h.height;
  img.border = h.border;
  img.borderCanvas = h.borderCanvas;
  img.known = h.known != 0;
  img.rgba.assign(bytes->begin() + sizeof h, bytes->end());
  return img;
}

void AssetDiskCache::StoreImage(std::string_view kind, std::string_view name, const ImageData& image) const {
  if (image.empty()) return;
  // Zeroing leaves sampleRate at 0, the value LoadImage() gives Read() to compare with.
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.key = KeyOf(kind, name, 0);
  h.width = image.width;
  h.height = image.height;
  h.border = image.border;
  h.borderCanvas = image.borderCanvas;
  h.known = image.known ? 1 : 0;
  h.payloadBytes = image.rgba.size();
  h.checksum = Checksum(image.rgba.data(), image.rgba.size());
  Write(kind, name, 0, std::string(reinterpret_cast<const char*>(&h), sizeof h), image.rgba.data(),
        image.rgba.size());
}

std::optional<std::vector<float>> AssetDiskCache::LoadSound(std::string_view name, int sampleRate) const {
  std::optional<std::string> bytes = Read("sound", name, sampleRate);
  if (!bytes) return std::nullopt;
  // Cannot wrap below zero, because Read() refuses files shorter than a Header. The remainder test
  // then ensures whole samples.
  const size_t payload = bytes->size() - sizeof(Header);
  if (payload % sizeof(float) != 0) return std::nullopt;
  std::vector<float> samples(payload / sizeof(float));
  std::memcpy(samples.data(), bytes->data() + sizeof(Header), payload);
  return samples;
}

void AssetDiskCache::StoreSound(std::string_view name, int sampleRate, const std::vector<float>& samples) const {
  if (samples.empty()) return;
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.key = KeyOf("sound", name, sampleRate);
  h.sampleRate = sampleRate;
  h.known = 1;
  // Counts bytes, not samples: with 4-byte floats, 1000 samples give 4000. Read() compares this
  // with the file's length.
  h.payloadBytes = samples.size() * sizeof(float);
  h.checksum = Checksum(samples.data(), h.payloadBytes);
  Write("sound", name, sampleRate, std::string(reinterpret_cast<const char*>(&h), sizeof h), samples.data(),
        h.payloadBytes);
}

std::string DefaultAssetCacheDir() {
  // getenv returns null for an unset variable, so the pointer is tested before its first character
  // is read.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') return (fs::path(xdg) / "flume" / "assets").string();
  if (const char* home = std::getenv("HOME"); home && home[0]) return (fs::path(home) / ".cache" / "flume" / "assets").string();
  return {};
}

}  // namespace flume
