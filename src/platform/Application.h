#pragma once
// Application settings the game sets at boot, and quitting; the display
// settings of a desktop window (the game's options), which other front ends
// ignore.

namespace flume {

// Where a desktop window is and how large, in the desktop's coordinates.
// Reported by the front end every frame; before that, what the game asks for
// at start (the remembered window). width 0: nothing known or asked.
struct WindowPlacement {
  int x = 0, y = 0;
  int width = 0, height = 0;
  bool positioned = false;  // x and y mean something (else: the front end places it)
  bool operator==(const WindowPlacement&) const = default;
};

// How a desktop front end paces its frames.
inline constexpr int kPacingAsAsked = -2;   // vSyncCount and targetFrameRate, as the game set them
inline constexpr int kPacingUncapped = -1;  // as fast as frames are drawn
inline constexpr int kPacingVSync = 0;      // the display's refresh; a positive value: a cap in frames a second
// The front end's own render scale (see renderScale).
inline constexpr double kRenderScaleDefault = -1;

struct ApplicationState {
  int targetFrameRate = -1;  // -1: the platform's default
  int vSyncCount = 1;
  int sleepTimeout = -2;     // seconds; kNeverSleep keeps the screen on; -2 is the system setting
  bool quitRequested = false;
  // The game runs in a desktop window: the player leaves it from the game's
  // own menu, where a phone has the system's buttons. Set by the front end.
  bool desktopWindow = false;

  // A desktop window's display. The game sets these; the front end follows
  // them when they change, and reports the window's own changes (F11, the
  // window manager) back into `fullscreen` and `window`.
  bool fullscreen = false;
  int framePacing = kPacingAsAsked;
  // Of the 3D view against the window's resolution: kRenderScaleDefault (the
  // front end chooses), 0 adaptive, else fixed in [0.5, 1].
  double renderScale = kRenderScaleDefault;
  // The scale an adaptive render scale last settled on (0: none known): the
  // game stores what the front end reports, and the front end's next run
  // starts from it rather than from full scale.
  double settledRenderScale = 0;
  WindowPlacement window;
};

// The pacing a front end keeps: framePacing, or what vSyncCount and
// targetFrameRate ask while it is kPacingAsAsked.
inline int EffectiveFramePacing(const ApplicationState& app) {
  if (app.framePacing != kPacingAsAsked) return app.framePacing;
  if (app.vSyncCount > 0) return kPacingVSync;
  return app.targetFrameRate > 0 ? app.targetFrameRate : kPacingUncapped;
}

namespace Application {
inline constexpr int kNeverSleep = -1;
inline constexpr int kSystemSleep = -2;
void SetTargetFrameRate(int fps);
void SetVSyncCount(int count);
void SetSleepTimeout(int seconds);
void Quit();
void SetFullscreen(bool on);
void SetFramePacing(int pacing);
void SetRenderScale(double scale);
void SetSettledRenderScale(double scale);
void SetWindowPlacement(const WindowPlacement& placement);
const ApplicationState& state();
}  // namespace Application

}  // namespace flume
