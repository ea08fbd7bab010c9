#include "run/Session.h"

#include <random>

#include "run/Autopilot.h"
#include "run/JsonTrace.h"
#include "run/RecordingAudio.h"
#include "run/ScriptPlayer.h"
#include "run/SessionHooks.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace flume {

namespace {
constexpr double kTimeEpsilon = 1e-6;
constexpr double kWindowRestSeconds = 0.5;

// 32 bits: short to type, and exact in tools that read JSON numbers as
// doubles (jq), so a seed taken from a trace replays the same run.
uint64_t FreshSeed() {
  std::random_device rd;
  return static_cast<uint32_t>(rd());
}

std::string SceneList(const Engine& e) {
  std::string s;
  for (const auto& n : e.sceneNames()) s += (s.empty() ? "" : ", ") + n;
  return s.empty() ? "none" : s;
}
}  // namespace

std::unique_ptr<Session> Session::Create(const AppOptions& options, SessionBackends backends,
                                         SessionError* error) {
  auto fail = [&](int code, std::string msg) -> std::unique_ptr<Session> {
    if (error) *error = SessionError{code, std::move(msg)};
    return nullptr;
  };
  std::unique_ptr<Session> s(new Session());
  s->options_ = options;

  // The script first: a bad one is refused before anything runs.
  if (!options.scriptPath.empty()) {
    ScriptProgram program;
    ScriptError err;
    if (!LoadScriptFile(options.scriptPath, program, &err)) return fail(2, err.message());
    s->player_ = std::make_unique<ScriptPlayer>(std::move(program));
  }
  if (!options.tracePath.empty()) {
    std::string err;
    s->trace_ = JsonTrace::Open(options.tracePath, &err);
    if (!s->trace_) return fail(1, err);
  }
  if (!backends.audio) {
    s->ownAudio_ = std::make_unique<RecordingAudio>();
    backends.audio = s->ownAudio_.get();
  }
  s->seed_ = options.seedGiven ? options.seed : FreshSeed();

  EngineConfig config;
  config.seed = s->seed_;
  config.settingsPath = options.settingsPath;
  config.settingKeys = AppSettingKeys();
  config.bestRunsPath = best_runs::PathBeside(options.settingsPath);
  config.audio = backends.audio;
  config.capture = backends.capture;
  config.trace = s->trace_.get();
  s->engine_ = std::make_unique<Engine>(config);
  Engine& engine = *s->engine_;
  engine.focus().enabled = backends.focusNavigation;
  engine.application().desktopWindow = backends.desktopWindow;
  if (s->trace_) {
    s->trace_->SetEngine(&engine);
    nlohmann::ordered_json start;
    start["seed"] = s->seed_;
    start["dt"] = options.dt;
    s->trace_->EmitOrdered("start", start);
  }

  RegisterAppContent();
  ApplyStoredAppOptions(backends.displaySettings);
  // What the command line asks wins for this run, and is not stored.
  ApplicationState& app = engine.application();
  // `auto` is the front end's own choice (adaptive in a window, full scale offscreen).
  if (options.renderScaleGiven) app.renderScale = options.renderScale > 0 ? options.renderScale : kRenderScaleDefault;
  if (options.width > 0) app.window.width = options.width;
  if (options.height > 0) app.window.height = options.height;
  s->storeWindow_ = backends.displaySettings;
  for (const SessionHook& hook : SessionSetupHooks()) hook(*s);

  std::string first = options.scene;
  if (!first.empty()) {
    if (!engine.HasScene(first))
      return fail(2, "unknown scene \"" + first + "\" (scenes: " + SceneList(engine) + ")");
  } else {
    first = engine.SceneNameByIndex(0);
    if (first.empty()) {
      first = "Demo";
      Diagnostic("no boot scene is registered; starting the engine demo \"Demo\"");
    }
  }
  s->firstScene_ = first;

  if (s->player_) {
    if (s->player_->program().hasDump() && !s->trace_)
      Diagnostic("the script dumps state but there is no --trace to receive it");
    ScriptPlayer* player = s->player_.get();
    // After a setup hook's own frame-start work (the stand-ins' answers), if any.
    auto before = std::move(engine.onFrameStart);
    engine.onFrameStart = [before, player, &engine] {
      if (before) before();
      player->BeginFrame(engine);
    };
  }
  if (options.autopilot) {
    // After the script player: the autopilot adds to what the script says.
    AutopilotSettings settings;
    std::string err;
    if (!ParseAutopilotSettings(options.autopilotWords, &settings, &err)) return fail(2, err);
    s->autopilot_ = std::make_unique<Autopilot>(settings);
    s->autopilot_->Attach(engine);
  }
  // The screen of a run without a window until a front end says otherwise.
  InputFrame screen;
  screen.screenSize = Vec2(options.width > 0 ? options.width : kHeadlessDefaultWidth,
                           options.height > 0 ? options.height : kHeadlessDefaultHeight);
  engine.SetInput(screen);

  engine.RequestSceneLoad(first);
  engine.ApplySceneLoad();
  return s;
}

Session::~Session() {
  if (!done_) Finish("stopped");
}

void Session::Finish(const std::string& reason) {
  if (done_) return;
  done_ = true;
  endReason_ = reason;
  // The window as it was left (a front end reports it before closing).
  if (engine_ && Engine::CurrentOrNull() == engine_.get()) {
    StoreWindowChanges();
    engine_->settings().Flush();
  }
  if (trace_) {
    nlohmann::ordered_json end;
    end["reason"] = reason;
    end["frames"] = frames_;
    trace_->EmitOrdered("end", end);
    trace_->Flush();
  }
}

bool Session::LimitReached(std::string* reason) const {
  const double t = engine_->time().unscaledTime + kTimeEpsilon;
  if (options_.frames > 0) {
    *reason = "frames";
    return frames_ >= options_.frames;
  }
  if (options_.seconds > 0) {
    *reason = "seconds";
    return t >= options_.seconds;
  }
  // A window runs until it is closed; a script with a quit runs until it.
  if (options_.mode == RunMode::Windowed) return false;
  if (player_ && player_->program().hasQuit()) return false;
  *reason = "time limit";
  return t >= kDefaultRunSeconds && (!player_ || player_->finished());
}

void Session::StoreWindowChanges() {
  if (!storeWindow_) return;
  const ApplicationState& app = engine_->application();
  // The window as it opened is where the changes count from: a size the
  // command line asked for, or a place off every display that was not
  // restored (the display may come back), stays out of the file.
  if (!windowSeen_) {
    windowSeen_ = true;
    lastWindow_ = app.window;
    lastFullscreen_ = app.fullscreen;
    lastSettledScale_ = app.settledRenderScale;
    return;
  }
  // It changes seldom (a scale held for seconds): stored at once.
  if (app.settledRenderScale > 0 && app.settledRenderScale != lastSettledScale_) {
    lastSettledScale_ = app.settledRenderScale;
    StoreAppSettledRenderScale(app);
  }
  const double now = engine_->time().unscaledTime;
  if (app.window != lastWindow_ || app.fullscreen != lastFullscreen_) {
    lastWindow_ = app.window;
    lastFullscreen_ = app.fullscreen;
    windowChangedAt_ = now;
    windowPending_ = true;
  }
  // A window being dragged changes every frame: it is stored once it rests,
  // and as it is when the run ends.
  if (windowPending_ && (done_ || now - windowChangedAt_ >= kWindowRestSeconds)) {
    windowPending_ = false;
    StoreAppWindow(app);
  }
}

bool Session::Step(float dt) {
  if (done_) return false;
  // Before the frame, whose end writes the settings file.
  StoreWindowChanges();
  engine_->Frame(dt);
  ++frames_;
  if (player_) player_->EndFrame(*engine_);
  std::string reason;
  if (player_ && player_->quitRequested()) {
    Finish("quit");
  } else if (engine_->application().quitRequested) {
    Finish("application");
  } else if (LimitReached(&reason)) {
    Finish(reason);
  }
  return !done_;
}

}  // namespace flume
