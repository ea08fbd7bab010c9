// The browser front end: the page's frame callback drives a Session with the
// desktop's renderers (on WebGL 2), input mapping and audio. Settings live in
// IndexedDB; captures become downloads; a tab or app switch pauses a run and
// the back button is the back key.

#include "web/Web.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <vector>

#include "desktop/DesktopInput.h"
#include "desktop/Gamepads.h"
#include "desktop/SdlAudio.h"
#include "platform/Engine.h"
#include "platform/FocusNavigation.h"
#include "platform/Log.h"
#include "run/JsonTrace.h"
#include "run/Session.h"
#include "web/WebPage.h"
#include "web/WebStorage.h"
#include "web/WebWindow.h"

namespace flume {

namespace {

constexpr const char* kSaveFolder = "/flume";
constexpr const char* kCaptureFolder = "/captures";

class WebApp {
 public:
  explicit WebApp(const AppOptions& options) : options_(options), storage_(kSaveFolder) {
    options_.settingsPath = std::string(kSaveFolder) + "/settings.json";
  }

  void Frame() {
    try {
      if (!session_) {
        // The saved settings must be back before the game reads them.
        if (!storage_.ready() || !Start()) return;
      }
      Step();
    } catch (const std::exception& e) {
      Fail("the run failed in frame " + std::to_string(session_ ? session_->engine().frame() : 0) + ": " +
           e.what());
    }
  }

 private:
  bool Start() {
    std::string error;
    if (!window_.Open(kCaptureFolder, &error)) return Fail(error);
    std::string why;
    // A page takes the gamepads only while it has the focus, as a window does.
    if (!gamepads_.Start(false, &why)) Diagnostic("gamepads are not available: " + why);
    // The browser starts the sound on the first tap or key (SDL resumes it).
    if (audio_.Open()) backends_.audio = &audio_;
    backends_.capture = &window_.capture();
    // Keyboards and gamepads move a focus among the buttons; on a phone,
    // where no key is pressed, it never shows.
    backends_.focusNavigation = true;
    SessionError sessionError;
    session_ = Session::Create(options_, backends_, &sessionError);
    if (!session_) return Fail(sessionError.message);
    Engine& engine = session_->engine();
    audio_.StartPreparing(engine.assets());
    engine.onRender = [this, &engine] { window_.Render(engine); };
    if (auto* t = session_->trace()) t->Emit("web", {{"renderer", window_.rendererName()}});
    saved_ = engine.settings().values();
    last_ = web::Now();
    return true;
  }

  void Step() {
    if (!session_ || session_->done()) return;
    Engine& engine = session_->engine();
    SDL_Event e;
    std::vector<std::string> keys;
    while (SDL_PollEvent(&e))
      if (!gamepads_.Handle(e, keys)) input_.Handle(e);
    for (int i = web::TakeBackPresses(); i > 0; --i) keys.emplace_back(NavKeys::kBack);
    input_.AddKeys(std::move(keys));
    window_.FollowCanvas();
    input_.SetSizes(window_.width(), window_.height(), window_.width(), window_.height());
    InputFrame frame = input_.NextFrame();
    // No frames run while the page is hidden, and SDL's hidden-then-shown
    // arrive together when it comes back: the page's word says the player
    // was away, and the run pauses as in a window the player has left.
    const bool left = web::TakeLeftTheApp();
    frame.unattended = frame.unattended || left;
    engine.SetInput(std::move(frame));

    const double now = web::Now();
    // A stall becomes one step of the engine's longest frame, not one giant step.
    double dt = std::clamp((now - last_) / 1000.0, 0.0, static_cast<double>(kMaxFrameSeconds));
    last_ = now;
    // The first frame, and the first after the page was hidden (no frames
    // run meanwhile), count as one ordinary frame.
    if (engine.frame() == 0 || left) dt = 1.0 / 60.0;
    const bool first = engine.frame() == 0;
    const bool more = session_->Step(static_cast<float>(dt));
    audio_.Pump();
    web::ReportFrame(web::Now() - now);
    // The boot screen is on the canvas now.
    if (first) web::SetStatus("running", "");
    SaveIfChanged(engine);
    DownloadCaptures();
    if (!more) End(session_->endReason());
  }

  void SaveIfChanged(Engine& engine) {
    const auto& now = engine.settings().values();
    if (now == saved_) return;
    saved_ = now;
    storage_.Save();
  }

  void DownloadCaptures() {
    const auto& files = window_.capture().writtenFiles();
    for (; downloaded_ < files.size(); ++downloaded_) web::Download(files[downloaded_]);
  }

  void End(const std::string& reason) {
    emscripten_cancel_main_loop();
    web::SetStatus("ended", reason);
  }

  bool Fail(const std::string& message) {
    Diagnostic(message);
    if (session_) {
      if (auto* t = session_->trace()) t->Emit("error", {{"text", message}});
      session_->Finish("failure");
    }
    emscripten_cancel_main_loop();
    web::SetStatus("failed", message);
    return false;
  }

  AppOptions options_;
  web::PersistentFolder storage_;
  WebWindow window_;
  SdlAudio audio_;
  Gamepads gamepads_;
  SessionBackends backends_;
  DesktopInput input_;
  std::unique_ptr<Session> session_;
  std::map<std::string, int32_t, std::less<>> saved_;
  size_t downloaded_ = 0;
  double last_ = 0;
};

}  // namespace

int RunWeb(const AppOptions& options) {
  // Lives as long as the page: the browser calls its frames after main returns.
  auto* app = new WebApp(options);
  emscripten_set_main_loop_arg([](void* a) { static_cast<WebApp*>(a)->Frame(); }, app, 0, false);
  return 0;
}

}  // namespace flume

// The page pauses the sound while it is hidden (no frames run then).
extern "C" EMSCRIPTEN_KEEPALIVE void flume_web_pause_audio(int paused) { SDL_PauseAudio(paused ? 1 : 0); }
