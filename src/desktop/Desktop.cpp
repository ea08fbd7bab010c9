// `flume` (windowed) and `flume --offscreen`: the SDL2 front end driving a
// Session, with the window's input, gamepads, SDL_mixer audio and PNG capture.

#include "desktop/Desktop.h"

#include <cstdio>
#include <exception>

#include "desktop/DesktopApp.h"
#include "desktop/LaunchBench.h"
#include "desktop/LaunchMarks.h"
#include "desktop/RenderBench.h"
#include "platform/Log.h"

namespace flume {

int RunDesktop(const AppOptions& options) {
  if (options.benchLaunch && !launch::Timed()) return RunLaunchBench(options);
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
      if (options.benchLaunch && app.reacted()) break;
    }
  } catch (const std::exception& e) {
    return app.Fail(e.what());
  }
  if (options.benchLaunch) std::printf("%s\n", launch::ReportLine().c_str());
  return 0;
}

}  // namespace flume
