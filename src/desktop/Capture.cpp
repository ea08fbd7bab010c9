/*
 * Turns capture requests into PNG files in two stages. Capture checks a name and queues its
 * resolved path; WritePending later reads the framebuffer once and passes the same pixels to
 * WritePng for each queued path. Refusals and failed writes end in a diagnostic and do not stop
 * the other captures.
 */
#include "desktop/Capture.h"

#include <fcntl.h>
#include <unistd.h>

#include "desktop/GlUtil.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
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
  // An empty variable counts as unset; with neither variable set, the folder is relative to the
  // working directory.
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data) return (fs::path(data) / "flume" / "captures").string();
  const char* home = std::getenv("HOME");
  return (fs::path(home && *home ? home : ".") / ".local" / "share" / "flume" / "captures").string();
}

namespace {
// Whether `p` is `base` or below it, part by part (a sibling sharing a
// prefix, "capsule" beside "caps", is not).
bool Within(const fs::path& base, const fs::path& p) {
  // Appending an empty part and taking the parent drops any trailing slash, which would otherwise
  // be an extra part that never matches.
  const fs::path b = (base / "").parent_path();
  // All parts of the base must match and at least one must remain: for /caps, /caps/a.png passes,
  // while /caps itself and /capsule/a.png fail.
  auto [bi, pi] = std::mismatch(b.begin(), b.end(), p.begin(), p.end());
  return bi == b.end() && pi != p.end();
}
}  // namespace

bool ResolveCapturePath(const std::string& folder, const std::string& name, std::string* path,
                        std::string* reason) {
  auto refuse = [&](const std::string& why) {
    if (reason) *reason = why;
    return false;
  };
  if (name.empty()) return refuse("an empty file name");
  const fs::path given(name);
  // Looked for in the name as given, because lexically_normal below folds such parts away;
  // a/../b.png is refused even though it would stay inside.
  for (const fs::path& part : given)
    if (part == "..") return refuse("\"..\" would leave the capture folder");
  std::error_code ec;
  // The weak form accepts a folder that does not exist yet. Links in the folder's own path are
  // resolved here, so that the resolved file further down is compared with a base in the same
  // form.
  fs::path base = fs::weakly_canonical(fs::absolute(fs::path(folder), ec), ec);
  if (ec) base = fs::absolute(fs::path(folder)).lexically_normal();
  fs::path full = given.is_absolute() ? given.lexically_normal() : (base / given).lexically_normal();
  if (given.is_absolute() && !Within(base, full))
    return refuse("an absolute path outside the capture folder");
  // A name ending in a slash, such as shots/, normalises to a path with no file part.
  if (!full.has_filename() || full.filename() == ".") return refuse("not a file name");
  // Links inside the folder may not lead out of it: the folders of the name
  // are resolved as they are now, and the file itself may not be a link
  // (one that dangles cannot be resolved, and writing would create its target).
  if (fs::is_symlink(fs::symlink_status(full, ec))) return refuse("the file is a symbolic link");
  const fs::path real = fs::weakly_canonical(full, ec);
  if (ec || !Within(base, real)) return refuse("a symbolic link leads outside the capture folder");
  // The caller gets the normalised path, not the link-resolved one, which serves only for the
  // check.
  if (path) *path = full.string();
  return true;
}

// Needs positive sizes and at least width * height * 4 bytes in rgba. The image is encoded in
// memory before the file is opened, so a failed encoding leaves an existing file untouched.
bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba,
              std::string* reason) {
  std::error_code ec;
  const fs::path parent = fs::path(path).parent_path();
  // A bare file name has no parent to make, and a folder that already exists is not an error.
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
      // The target row counts from the top: with a height of 4, row 0 here takes source row 3. The
      // fourth source byte, alpha, is skipped.
      unsigned char* d = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  // This is a global of stb, so it stays set for later encodes in the process.
  stbi_write_png_compression_level = 5;
  std::string png;
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  };
  if (!stbi_write_png_to_func(append, &png, width, height, 3, rgb.data(), width * 3)) {
    if (reason) *reason = "cannot encode " + path;
    return false;
  }
  // Never through a link put there since the name was checked.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  bool ok = fd >= 0;
  // One write may take only part of the data, so the loop goes on from the bytes done. A call
  // interrupted by a signal is repeated, and a result of 0 counts as failure, which keeps the loop
  // from spinning.
  for (size_t done = 0; ok && done < png.size();) {
    const ssize_t n = ::write(fd, png.data() + done, png.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // Some file systems report a failed write only on close.
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (!ok) {
    if (reason) *reason = "cannot write " + path + ": " + std::strerror(errno);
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
  // The same name asked for twice is queued, written and counted twice.
  pending_.push_back(path);
}

void PngCapture::WritePending(int width, int height) {
  // With no area to read, the requests stay queued for a later call.
  if (pending_.empty() || width <= 0 || height <= 0) return;
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
  // WritePng expects rows without padding; an alignment of 8 would add 4 bytes to each row of an
  // odd width.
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
  // Failed captures are dropped too, not tried again.
  pending_.clear();
}

}  // namespace flume
