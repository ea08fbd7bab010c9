#pragma once
// The SDL2 window (or, for --offscreen, a window of SDL's offscreen video
// driver, which renders through EGL without a display) with its OpenGL 3.3
// core context (OpenGL ES 3.0 in a browser or on a phone), the renderers and
// the screen capture. Both the play loop and
// the render benchmark open one.

#include <SDL.h>

#include <memory>
#include <string>

#include "run/Options.h"
#include "desktop/Capture.h"
#include "desktop/GlUtil.h"
#include "desktop/RenderScale.h"
#include "desktop/SceneRenderer.h"
#include "desktop/SceneTarget.h"
#include "desktop/UiRenderer.h"
#include "platform/Engine.h"

namespace flume {

inline constexpr int kDefaultWindowWidth = 540;
inline constexpr int kDefaultWindowHeight = 960;

class DesktopWindow {
 public:
  DesktopWindow() = default;
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Asks Open for an OpenGL ES 3.0 context instead of OpenGL 3.3 core: the
  // context of browsers and phones, which always get it.
  void PreferGles(bool gles) { gles_ = gles; }
  bool gles() const { return gles_; }
  // Before Open: the window follows the game's display settings (its size,
  // place and fullscreen state; a player's window). It then opens hidden and
  // shows once AdoptDisplay has placed it.
  void FollowDisplay(bool follow) { followDisplay_ = follow; }

  // Opens the window and GL; on failure returns false with the process exit
  // code and a message for the player (without the "flume: " prefix).
  bool Open(const AppOptions& options, int* exitCode, std::string* message);
  // What the first frame can do without (the 3D pass's shaders), after it;
  // false with a message when the driver refuses them.
  bool FinishStartUp(std::string* error);

  SDL_Window* window() const { return window_; }
  bool offscreen() const { return offscreen_; }
  void DrawableSize(int* w, int* h) const;
  void WindowSize(int* w, int* h) const;
  // Renders the engine's scene into its own target (at the render scale),
  // puts that into the back buffer, draws the UI over it at full size, and
  // writes the captures asked for in this frame.
  void Render(Engine& engine);
  void Swap();
  void ToggleFullscreen();
  // The picture the desktop shows for the window (title bar, task switcher);
  // an empty image leaves the system's.
  void SetIcon(const ImageData& icon);
  // Once the session has read its settings: puts the window where the game
  // asks (a place off every display is not restored), shows it, and writes
  // back the render scale the window chose itself when the game left it open.
  void AdoptDisplay(ApplicationState& app);
  // Applies what changed in the application settings: vertical sync and the
  // screen saver; the render scale (adaptive: starting where it last settled);
  // and when following the display, fullscreen.
  void ApplySettings(const ApplicationState& app);
  // Where an adaptive render scale has settled, into `app`; and when following
  // the display, the window's fullscreen state, and its place and size while
  // it is an ordinary window.
  void ReportDisplay(ApplicationState& app);

  PngCapture& capture() { return *capture_; }
  const RenderStats& sceneStats() const { return sceneStats_; }
  const UiStats& uiStats() const { return uiStats_; }
  std::string rendererName() const;
  // Of the 3D pass, against the window's resolution, for the frame drawn last.
  double renderScale() const { return drawnScale_; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext gl_ = nullptr;
  bool offscreen_ = false;
  bool gles_ = false;
  bool sdlStarted_ = false;
  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<UiRenderer> ui_;
  DrawListBuilder drawList_;
  RenderScaleController scaler_;
  double drawnScale_ = 1;
  bool settingsApplied_ = false;
  // The target the 3D view is drawn into at every scale (the window has no
  // depth buffer), made when first needed.
  std::unique_ptr<SceneTarget> target_;
  bool targetFailed_ = false;
  std::unique_ptr<PngCapture> capture_;
  RenderStats sceneStats_;
  UiStats uiStats_;
  // The windowed size and place to go back to from fullscreen.
  int windowedW_ = 0, windowedH_ = 0, windowedX_ = 0, windowedY_ = 0;
  int appliedVSync_ = -100;
  int appliedSleep_ = -100;
  bool followDisplay_ = false;
  bool appliedFullscreen_ = false;
  double appliedScale_ = 0;  // as RenderScaleController takes it: 0 adaptive
  // Frames after a fullscreen change in which the window's size is still the
  // old one's: not reported as the windowed size.
  int settling_ = 0;
  void SetFullscreen(bool on);
};

}  // namespace flume
