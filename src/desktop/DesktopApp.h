#pragma once
// The desktop game loop, one frame at a time: the window, the audio, the
// gamepads and a Session. RunDesktop drives it until the run ends; tests push
// SDL events and step it frame by frame under SDL's offscreen driver.

#include <memory>
#include <optional>
#include <string>

#include "run/Options.h"
#include "desktop/DesktopInput.h"
#include "desktop/DesktopWindow.h"
#include "desktop/Gamepads.h"
#include "desktop/SdlAudio.h"

namespace flume {

class Engine;
class Session;

class DesktopApp {
 public:
  DesktopApp();
  ~DesktopApp();
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;

  // Opens the window, the audio and the session. On failure returns false
  // with the process exit code and a message (without the "flume: " prefix).
  bool Open(const AppOptions& options, int* exitCode, std::string* message);
  // Before Open: whether the window follows the stored display settings and
  // its changes are stored (by default a player's window does; offscreen runs,
  // for pictures and tests, do not).
  void FollowDisplay(bool follow) { followDisplay_ = follow; }
  // Takes the pending SDL events and runs one frame: false once the run is
  // over (the window closed, the game quit, the run length reached).
  bool Frame();
  // Ends the run after a failure escaped a frame; returns the exit code.
  int Fail(const std::string& what);

  DesktopWindow& window() { return window_; }
  Session& session() { return *session_; }
  Engine& engine();
  Gamepads& gamepads() { return gamepads_; }
  // A launch being timed: whether a frame has taken a click yet.
  bool reacted() const { return reacted_; }

 private:
  AppOptions options_;
  DesktopWindow window_;
  SdlAudio audio_;
  Gamepads gamepads_;
  DesktopInput input_;
  std::unique_ptr<Session> session_;
  double lastFrameAt_ = -1;  // seconds on SDL's performance counter
  double frameStartedAt_ = 0;
  bool timed_ = false;
  bool reacted_ = false;
  bool drawnOne_ = false;
  bool AButtonTakesAClick();
  std::optional<bool> followDisplay_;
};

}  // namespace flume
