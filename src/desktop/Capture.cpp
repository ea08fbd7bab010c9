#include "desktop/Capture.h"

#include "desktop/GlUtil.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "platform/Log.h"

namespace flume {

namespace fs = std::filesystem;

std::string DefaultCaptureDir() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data) return (fs::path(data) / "flume" / "captures").string();
  const char* home = std::getenv("HOME");
  return (fs::path(home && *home ? home : ".") / ".local" / "share" / "flume" / "captures").string();
}

bool ResolveCapturePath(const std::string& folder, const std::string& name, std::string* path,
                        std::string* reason) {
  auto refuse = [&](const std::string& why) {
    if (reason) *reason = why;
    return false;
  };
  if (name.empty()) return refuse("an empty file name");
  const fs::path given(name);
  for (const fs::path& part : given)
    if (part == "..") return refuse("\"..\" would leave the capture folder");
  std::error_code ec;
  fs::path base = fs::weakly_canonical(fs::absolute(fs::path(folder), ec), ec);
  if (ec) base = fs::absolute(fs::path(folder)).lexically_normal();
  fs::path full = given.is_absolute() ? given.lexically_normal() : (base / given).lexically_normal();
  if (given.is_absolute()) {
    // Inside the folder only: the folder's parts must begin the path's.
    const fs::path b = (base / "").parent_path();
    auto [bi, fi] = std::mismatch(b.begin(), b.end(), full.begin(), full.end());
    if (bi != b.end() || fi == full.end()) return refuse("an absolute path outside the capture folder");
  }
  if (!full.has_filename() || full.filename() == ".") return refuse("not a file name");
  if (path) *path = full.string();
  return true;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba,
              std::string* reason) {
  std::error_code ec;
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  if (ec) {
    if (reason) *reason = "cannot make " + parent.string() + ": " + ec.message();
    return false;
  }
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // GL's rows run from the bottom; PNG's from the top.
      const unsigned char* s = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
      unsigned char* d = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  stbi_write_png_compression_level = 5;
  if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3)) {
    if (reason) *reason = "cannot write " + path;
    return false;
  }
  return true;
}

void PngCapture::Capture(const std::string& file) {
  std::string path, reason;
  if (!ResolveCapturePath(folder_, file, &path, &reason)) {
    Diagnostic("capture \"" + file + "\" refused: " + reason);
    return;
  }
  pending_.push_back(path);
}

void PngCapture::WritePending(int width, int height) {
  if (pending_.empty() || width <= 0 || height <= 0) return;
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  for (const std::string& p : pending_) {
    std::string reason;
    if (WritePng(p, width, height, pixels, &reason)) {
      ++written_;
      files_.push_back(p);
    } else {
      Diagnostic("capture failed: " + reason);
    }
  }
  pending_.clear();
}

}  // namespace flume
