// `flume` (windowed) and `flume --offscreen`: the SDL2 front end driving a
// Session, with the window's input, gamepads, SDL_mixer audio and PNG capture.

#include "desktop/Desktop.h"

#include <exception>

#include "desktop/DesktopApp.h"
#include "desktop/RenderBench.h"
#include "platform/Log.h"

namespace flume {

int RunDesktop(const AppOptions& options) {
  if (options.benchRender) {
    DesktopWindow window;
    int exitCode = 0;
    std::string message;
    if (!window.Open(options, &exitCode, &message)) {
      Diagnostic(message);
      return exitCode;
    }
    return RunRenderBench(options, window);
  }
  DesktopApp app;
  int exitCode = 0;
  std::string message;
  if (!app.Open(options, &exitCode, &message)) {
    Diagnostic(message);
    return exitCode;
  }
  try {
    while (app.Frame()) {
    }
  } catch (const std::exception& e) {
    return app.Fail(e.what());
  }
  return 0;
}

}  // namespace flume
