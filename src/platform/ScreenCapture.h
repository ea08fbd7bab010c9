#pragma once
// Capture of the whole screen to an image file by name. The front end that
// renders supplies the backend; the file is written once the frame is drawn.

#include <string>

namespace flume {

class CaptureBackend {
 public:
  virtual ~CaptureBackend() = default;
  // Asks for the current frame to be saved to `file` (PNG).
  virtual void Capture(const std::string& file) = 0;
};

namespace ScreenCapture {
void CaptureScreenshot(const std::string& file);
}  // namespace ScreenCapture

}  // namespace flume
