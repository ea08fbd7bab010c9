#pragma once
// Screen capture to PNG files in the capture folder. A capture asked for
// during a frame is written once that frame is drawn, from the whole window's
// pixels. Relative names go into the folder (sub-folders are made); a name
// with a ".." part, an absolute path outside the folder, or one that a
// symbolic link inside the folder would lead out of, is refused with a
// diagnostic, so outside input (a script, a scene) cannot write elsewhere.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/ScreenCapture.h"

namespace flume {

// $XDG_DATA_HOME/flume/captures, or ~/.local/share/flume/captures.
std::string DefaultCaptureDir();

// The file a capture name stands for, or false with *reason.
bool ResolveCapturePath(const std::string& folder, const std::string& name, std::string* path,
                        std::string* reason);

// Writes RGBA pixels (rows from the bottom, as GL reads them) to a PNG file,
// opaque; false with *reason on failure.
bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgbaBottomUp,
              std::string* reason);

class PngCapture : public CaptureBackend {
 public:
  explicit PngCapture(std::string folder) : folder_(std::move(folder)) {}
  const std::string& folder() const { return folder_; }

  void Capture(const std::string& file) override;
  bool pending() const { return !pending_.empty(); }
  // Reads the bound framebuffer (width x height) and writes the captures
  // asked for since the last call. Needs a current GL context.
  void WritePending(int width, int height);
  size_t written() const { return written_; }
  const std::vector<std::string>& writtenFiles() const { return files_; }

 private:
  std::string folder_;
  std::vector<std::string> pending_;  // resolved paths
  std::vector<std::string> files_;
  size_t written_ = 0;
};

}  // namespace flume
