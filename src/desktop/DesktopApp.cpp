#include "desktop/DesktopApp.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "desktop/LaunchMarks.h"
#include "run/RunSession.h"
#include "platform/AssetCache.h"
#include "platform/UI.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace flume {

namespace {

double Now() {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

DesktopApp::DesktopApp() = default;
DesktopApp::~DesktopApp() = default;

Engine& DesktopApp::engine() { return session_->engine(); }

bool DesktopApp::Open(const AppOptions& options, int* exitCode, std::string* message) {
  options_ = options;
  timed_ = options.benchLaunch && launch::Timed();
  const bool follow = followDisplay_.value_or(options.mode == RunMode::Windowed);
  window_.FollowDisplay(follow);
  if (!window_.Open(options, exitCode, message)) return false;

  SessionBackends backends;
  backends.capture = &window_.capture();
  backends.focusNavigation = true;
  backends.desktopWindow = true;
  backends.displaySettings = follow;
  // Offscreen runs are for pictures and tests: their sound is recorded, not played.
  // A window's audio device opens after the first frame (see Frame).
  if (!window_.offscreen()) backends.audio = &audio_;

  SessionError error;
  session_ = StartSession(options, backends, "the run", &error);
  if (!session_) {
    *exitCode = error.exitCode;
    *message = error.message;
    return false;
  }
  launch::Mark("session");
  Engine& e = session_->engine();
  // A player's window keeps what it paints for the next launch; pictures and
  // tests run offscreen start from nothing unless told where to keep it.
  const std::string& cache = options.assetCache;
  e.assets().UseDiskCache(cache == "off"      ? std::string()
                          : !cache.empty()    ? cache
                          : window_.offscreen() ? std::string()
                                                : DefaultAssetCacheDir());
  window_.AdoptDisplay(e.application());
  window_.ApplySettings(e.application());
  e.onRender = [this, &e] { window_.Render(e); };
  return true;
}

bool DesktopApp::Frame() {
  if (session_->done()) return false;
  frameStartedAt_ = Now();
  SDL_Event e;
  bool closed = false;
  std::vector<std::string> padKeys;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) closed = true;
    if (!gamepads_.Handle(e, padKeys)) input_.Handle(e);
  }
  Engine& engine = session_->engine();
  if (closed) {
    window_.ReportDisplay(engine.application());
    session_->Finish("window closed");
    return false;
  }
  input_.AddKeys(std::move(padKeys));
  if (input_.TakeFullscreenToggle()) window_.ToggleFullscreen();
  window_.ReportDisplay(engine.application());
  int ww = 0, wh = 0, dw = 0, dh = 0;
  window_.WindowSize(&ww, &wh);
  window_.DrawableSize(&dw, &dh);
  input_.SetSizes(ww, wh, dw, dh);
  engine.SetInput(input_.NextFrame());

  // Offscreen runs step by the fixed frame time, as headless ones do.
  auto dt = static_cast<float>(options_.dt);
  if (!window_.offscreen()) {
    const double now = Now();
    dt = lastFrameAt_ < 0 ? 1.0f / 60.0f
                          : static_cast<float>(std::clamp(now - lastFrameAt_, 0.0,
                                                          static_cast<double>(kMaxFrameSeconds)));
    lastFrameAt_ = now;
  }
  // A frame whose input finds a button to press is one in which a click is taken.
  const bool clickable = timed_ && !reacted_ && AButtonTakesAClick();
  const bool more = session_->Step(dt);
  window_.Swap();
  if (timed_ && (!drawnOne_ || clickable)) {
    glFinish();  // drawn means on the screen, not queued
    launch::Mark("first_frame");
    if (clickable) {
      launch::Mark("reacting");
      reacted_ = true;
    }
  }
  if (!drawnOne_) {
    drawnOne_ = true;
    std::string why;
    if (!window_.FinishStartUp(&why)) throw std::runtime_error(why);
    // SDL's controller start-up reads its whole mapping table (about 2 ms);
    // the pads already plugged in arrive as "added" events all the same.
    if (!gamepads_.Start(window_.offscreen(), &why)) Diagnostic("gamepads are not available: " + why);
    // Painting the icon (a first launch has none kept) would hold the first
    // picture back too; an offscreen window shows no icon.
    if (!window_.offscreen()) window_.SetIcon(engine.assets().Sprite("app_icon"));
    // Opening the device and making the sounds would hold the first picture back.
    if (!window_.offscreen() && audio_.Open()) {
      audio_.StartPreparing(engine.assets());
      launch::Mark("audio");
    }
  }
  audio_.Pump();
  window_.ApplySettings(engine.application());
  if (!more) return false;

  // With vertical sync the swap paces the frames; without it, a cap does.
  const int pacing = EffectiveFramePacing(engine.application());
  if (!window_.offscreen() && pacing > 0) {
    const double wait = frameStartedAt_ + 1.0 / pacing - Now();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  }
  return true;
}

bool DesktopApp::AButtonTakesAClick() {
  for (Button* b : UI::ReachableButtons())
    if (!UI::InFirstMoments(*b)) return true;
  return false;
}

int DesktopApp::Fail(const std::string& what) { return FailSession(*session_, "the run", what); }

}  // namespace flume
