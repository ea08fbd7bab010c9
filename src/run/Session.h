#pragma once
// One run of the game: the engine with its configuration, the trace, the
// registered content, the first scene, and the input script. Every front end
// drives a Session: the headless loop calls Step with the fixed frame time;
// the desktop calls it with its own frame time after setting the frame's
// input (Engine::SetInput), with its own audio and capture backends.

#include <memory>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "run/Options.h"

namespace flume {

struct ApplicationState;
class AudioBackend;
class Autopilot;
class CaptureBackend;
class Engine;
class JsonTrace;
class RecordingAudio;
class ScriptPlayer;

struct SessionBackends {
  AudioBackend* audio = nullptr;  // null: a RecordingAudio of the session's own
  CaptureBackend* capture = nullptr;
  // The front end has keys and gamepads: the UI's focus navigation is on.
  bool focusNavigation = false;
  // The game runs in a desktop window (the menus offer a Quit of their own).
  bool desktopWindow = false;
  // A player's window: the stored display options and the remembered window
  // apply (the command line's --render-scale, --width and --height win for
  // the run), and the window's changes the front end reports are stored.
  bool displaySettings = false;
};

struct SessionError {
  int exitCode = 0;     // 2: usage or script error; 1: runtime failure
  std::string message;  // without the "flume: " prefix
};

// Run time after which a headless run without --seconds, --frames or a
// script `quit` ends.
inline constexpr double kDefaultRunSeconds = 60;

class Session {
 public:
  // Opens the trace, reads the script, builds the engine, registers the
  // content, runs the setup hooks and loads the first scene. Null on failure.
  static std::unique_ptr<Session> Create(const AppOptions& options, SessionBackends backends,
                                         SessionError* error);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Plays the script's commands due in this frame and runs one engine frame
  // of `dt` seconds. False once the run is over (the script's quit, the
  // game quitting, or the run length reached); then it does nothing more.
  bool Step(float dt);
  bool done() const { return done_; }
  // Why the run ended: "quit" (script), "application" (the game quit),
  // "frames", "seconds", "time limit", or what Finish was given.
  const std::string& endReason() const { return endReason_; }
  // Ends the run now (writes the "end" event); the destructor does it too.
  void Finish(const std::string& reason);

  Engine& engine() { return *engine_; }
  const AppOptions& options() const { return options_; }
  JsonTrace* trace() { return trace_.get(); }
  ScriptPlayer* script() { return player_.get(); }
  RecordingAudio* recordingAudio() { return ownAudio_.get(); }
  // The autopilot playing this run (--autopilot), or null.
  Autopilot* autopilot() { return autopilot_.get(); }
  uint64_t seed() const { return seed_; }
  uint64_t framesRun() const { return frames_; }
  const std::string& firstScene() const { return firstScene_; }
  // Keeps what a setup hook made (a stand-in) alive until the session ends;
  // released after the engine.
  void Keep(std::shared_ptr<void> thing) { kept_.push_back(std::move(thing)); }

 private:
  Session() = default;
  bool LimitReached(std::string* reason) const;
  // Stores the window when the front end reports a change, once it rests
  // (at once when the run has ended).
  void StoreWindowChanges();

  AppOptions options_;
  // Declared before the engine: its teardown may still log into the trace.
  std::unique_ptr<JsonTrace> trace_;
  std::unique_ptr<RecordingAudio> ownAudio_;
  std::unique_ptr<ScriptPlayer> player_;
  std::unique_ptr<Autopilot> autopilot_;  // before the engine: its frame hook points here
  std::vector<std::shared_ptr<void>> kept_;  // before the engine: outlives it
  std::unique_ptr<Engine> engine_;
  uint64_t seed_ = 0;
  uint64_t frames_ = 0;
  std::string firstScene_;
  bool done_ = false;
  bool storeWindow_ = false;
  bool windowSeen_ = false;
  bool windowPending_ = false;  // changed, not stored yet
  double windowChangedAt_ = 0;  // unscaled run time
  WindowPlacement lastWindow_;  // as the window opened, then as last stored
  bool lastFullscreen_ = false;
  double lastSettledScale_ = 0;  // the render scale's, as the run started, then as last stored
  std::string endReason_;
};

// Registers the game's scenes and templates (when the game is linked in) and
// the engine demo scene "Demo" on the current engine.
void RegisterAppContent();
// The settings keys of what RegisterAppContent registers.
std::vector<std::string> AppSettingKeys();
// The game's stored options into the current engine (the volumes; with
// `display`, the window's too), and the window a front end reports stored.
void ApplyStoredAppOptions(bool display);
void StoreAppWindow(const ApplicationState& app);
void StoreAppSettledRenderScale(const ApplicationState& app);

}  // namespace flume
