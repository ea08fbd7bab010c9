// `flume` (windowed) and `flume --offscreen`: the SDL2 front end driving a
// Session, with the window's input, SDL_mixer audio and PNG capture.

#include "desktop/Desktop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include "run/JsonTrace.h"
#include "run/Session.h"
#include "desktop/DesktopInput.h"
#include "desktop/DesktopWindow.h"
#include "desktop/RenderBench.h"
#include "desktop/SdlAudio.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace flume {

namespace {

using Clock = std::chrono::steady_clock;

// Longest frame time a windowed run feeds the game (a stall, a dragged window).
constexpr double kMaxFrameSeconds = 0.1;

void Pace(const ApplicationState& app, Clock::time_point frameStart) {
  // With vertical sync the swap paces the frames; without it, the target rate does.
  if (app.vSyncCount > 0 || app.targetFrameRate <= 0) return;
  const auto period = std::chrono::duration<double>(1.0 / app.targetFrameRate);
  const auto until = frameStart + std::chrono::duration_cast<Clock::duration>(period);
  std::this_thread::sleep_until(until);
}

}  // namespace

int RunDesktop(const AppOptions& options) {
  DesktopWindow window;
  int exitCode = 0;
  std::string message;
  if (!window.Open(options, &exitCode, &message)) {
    Diagnostic(message);
    return exitCode;
  }
  if (options.benchRender) return RunRenderBench(options, window);

  SdlAudio audio;
  SessionBackends backends;
  backends.capture = &window.capture();
  // Offscreen runs are for pictures and tests: their sound is recorded, not played.
  if (!window.offscreen() && audio.Open()) backends.audio = &audio;

  SessionError error;
  std::unique_ptr<Session> session;
  try {
    session = Session::Create(options, backends, &error);
  } catch (const std::exception& e) {
    Diagnostic(std::string("starting the run failed: ") + e.what());
    return 1;
  }
  if (!session) {
    Diagnostic(error.message);
    return error.exitCode;
  }
  Engine& engine = session->engine();
  audio.Preload(engine.assets());
  engine.onRender = [&] { window.Render(engine); };

  DesktopInput input;
  const bool fixedStep = window.offscreen();
  const auto fixedDt = static_cast<float>(options.dt);
  auto last = Clock::now();
  try {
    for (;;) {
      const auto frameStart = Clock::now();
      SDL_Event e;
      bool closed = false;
      while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) closed = true;
        input.Handle(e);
      }
      if (closed) {
        session->Finish("window closed");
        break;
      }
      if (input.TakeFullscreenToggle()) window.ToggleFullscreen();
      int ww = 0, wh = 0, dw = 0, dh = 0;
      window.WindowSize(&ww, &wh);
      window.DrawableSize(&dw, &dh);
      input.SetSizes(ww, wh, dw, dh);
      engine.SetInput(input.NextFrame());

      float dt = fixedDt;
      if (!fixedStep) {
        const auto now = Clock::now();
        const double measured = std::chrono::duration<double>(now - last).count();
        last = now;
        dt = static_cast<float>(std::clamp(measured, 0.0, kMaxFrameSeconds));
        if (engine.frame() == 0) dt = 1.0f / 60.0f;
      }
      const bool more = session->Step(dt);
      window.Swap();
      window.ApplySettings(engine.application());
      if (!more) break;
      if (!fixedStep) Pace(engine.application(), frameStart);
    }
  } catch (const std::exception& e) {
    std::string msg =
        "the run failed in frame " + std::to_string(engine.frame()) + ": " + e.what();
    Diagnostic(msg);
    if (auto* t = session->trace()) t->Emit("error", {{"text", msg}});
    session->Finish("failure");
    return 1;
  }
  return 0;
}

}  // namespace flume
