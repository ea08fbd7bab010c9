#include "desktop/DesktopWindow.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "desktop/GlUtil.h"
#include "desktop/LaunchMarks.h"
#include "desktop/WindowPlacement.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#endif

#include "platform/Engine.h"
#include "platform/Log.h"

namespace flume {

namespace {

constexpr int kSettlingFrames = 30;

// Mesa's software driver keeps a few allocations for the life of the process
// and is unloaded at exit, after which the leak checker of a sanitizer build
// can neither see that they are still referenced nor name where they came
// from. Keeping the driver loaded lets the checker see them as reachable.
void KeepSoftwareGlDriverLoaded() {
#if defined(__SANITIZE_ADDRESS__)
  std::vector<std::string> dirs;
  if (const char* env = std::getenv("LIBGL_DRIVERS_PATH")) dirs.emplace_back(env);
  for (const char* d : {"/usr/lib/x86_64-linux-gnu/dri", "/usr/lib/aarch64-linux-gnu/dri", "/usr/lib64/dri",
                        "/usr/lib/dri"})
    dirs.emplace_back(d);
  for (const std::string& d : dirs)
    if (dlopen((d + "/swrast_dri.so").c_str(), RTLD_NOW | RTLD_NODELETE)) break;
#endif
}

}  // namespace

DesktopWindow::~DesktopWindow() {
  // The renderers free GL objects: the context must still be current.
  ui_.reset();
  scene_.reset();
  target_.reset();
  if (gl_) SDL_GL_DeleteContext(gl_);
  if (window_) SDL_DestroyWindow(window_);
  if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool DesktopWindow::Open(const AppOptions& options, int* exitCode, std::string* message) {
  offscreen_ = options.mode == RunMode::Offscreen;
  auto fail = [&](int code, std::string text) {
    *exitCode = code;
    *message = std::move(text);
    return false;
  };
  KeepSoftwareGlDriverLoaded();
  if (offscreen_) {
    // SDL's offscreen driver draws through EGL (Mesa's llvmpipe where there
    // is no GPU) and needs no display server.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  }
  // Touches come as finger events, the mouse as the mouse: no emulation either way.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  const char* noDisplay =
      "there is no display to open a window on. Run the game without a window with "
      "`flume --headless`, or render it offscreen with `flume --offscreen` (see flume --help)";
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (offscreen_) return fail(1, std::string("the offscreen renderer cannot start: ") + SDL_GetError());
    return fail(1, std::string(noDisplay) + " [" + SDL_GetError() + "]");
  }
  sdlStarted_ = true;
  launch::Mark("sdl");
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!offscreen_ && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
    return fail(1, noDisplay);

#ifdef FLUME_GLES_ONLY
  gles_ = true;
#endif
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles_ ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles_ ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  // An opaque back buffer: a browser would otherwise blend the canvas with the page.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // No depth buffer: the 3D view has a target of its own with one
  // (SceneTarget.h), and a software rasteriser draws the passes into a
  // colour-only window through a much cheaper path.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  const int w = options.width > 0 ? options.width : kDefaultWindowWidth;
  const int h = options.height > 0 ? options.height : kDefaultWindowHeight;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (offscreen_ || followDisplay_) flags |= SDL_WINDOW_HIDDEN;
  window_ = SDL_CreateWindow("Flume", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window_) return fail(1, std::string("cannot open a window: ") + SDL_GetError());
  gl_ = SDL_GL_CreateContext(window_);
  if (!gl_)
    return fail(1, std::string("cannot get an ") + (gles_ ? "OpenGL ES 3.0" : "OpenGL 3.3 core") +
                       " context: " + SDL_GetError());
  SDL_GL_MakeCurrent(window_, gl_);
  SDL_GL_SetSwapInterval(0);
  launch::Mark("window");

  scene_ = std::make_unique<SceneRenderer>();
  ui_ = std::make_unique<UiRenderer>();
  std::string error;
  // The 3D pass's shaders wait for FinishStartUp: the first screen is a menu.
  if (!ui_->Init(&error)) return fail(1, "the renderer cannot start: " + error);
  launch::Mark("renderers");
  // Pictures and tests want the same pixels every time: offscreen runs draw at
  // full scale unless told otherwise; the benchmark measures what a player gets.
  const bool fixedByDefault = offscreen_ && !options.benchRender;
  appliedScale_ = options.renderScale > 0 ? options.renderScale : fixedByDefault ? 1.0 : 0.0;
  scaler_ = RenderScaleController(appliedScale_);
  capture_ = std::make_unique<PngCapture>(options.captureDir.empty() ? DefaultCaptureDir() : options.captureDir);
  return true;
}

bool DesktopWindow::FinishStartUp(std::string* error) {
  if (scene_->ready()) return true;
  if (scene_->Init(error)) return true;
  *error = "the renderer cannot start: " + *error;
  return false;
}

void DesktopWindow::DrawableSize(int* w, int* h) const { SDL_GL_GetDrawableSize(window_, w, h); }
void DesktopWindow::WindowSize(int* w, int* h) const { SDL_GetWindowSize(window_, w, h); }

void DesktopWindow::Render(Engine& engine) {
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
  };
  const auto start = Clock::now();
  int w = 0, h = 0;
  DrawableSize(&w, &h);
  // The list is made for the window's size, so the same objects are drawn at every scale.
  const DrawList& list = drawList_.Build(engine, w, h);
  // Only frames with a 3D view say what its scale costs: a menu's frames are
  // fast at any scale, and would grow it back just before the next ride.
  const bool measured = scaler_.adaptive() && list.hasCamera;
  // Now and then the 3D view and the stretch are each finished and timed
  // alone. The stretch samples the finished view anyway, so finishing it
  // first costs no overlap worth having.
  const bool timeParts = measured && scaler_.timePartsNext();
  RenderScaleController::FrameTimes times;
  drawnScale_ = scaler_.scale();
  if (list.hasCamera && w > 0 && h > 0) {
    const int sw = drawnScale_ < 1 ? std::max(1, static_cast<int>(std::lround(w * drawnScale_))) : w;
    const int sh = drawnScale_ < 1 ? std::max(1, static_cast<int>(std::lround(h * drawnScale_))) : h;
    if (!target_) target_ = std::make_unique<SceneTarget>();
    if (!targetFailed_ && target_->Bind(sw, sh)) {
      const auto sceneStart = Clock::now();
      scene_->Render(list, engine.assets(), sw, sh, sceneStats_);
      if (timeParts) {
        glFinish();
        times.sceneMs = ms(sceneStart);
      }
      const auto presentStart = Clock::now();
      target_->PresentTo(w, h);
      if (timeParts) {
        glFinish();
        times.presentMs = ms(presentStart);
      }
    } else {
      if (!targetFailed_)
        Diagnostic("the driver cannot make the 3D view's target; drawing it into the window, without a depth test");
      targetFailed_ = true;
      scaler_ = RenderScaleController(1.0);
      drawnScale_ = 1;
      scene_->Render(list, engine.assets(), w, h, sceneStats_);
    }
  } else {
    // A menu's sky colour alone: straight into the window.
    scene_->Render(list, engine.assets(), w, h, sceneStats_);
  }
  ui_->Render(list, engine.assets(), w, h, uiStats_);
  if (measured && scaler_.adaptive()) {
    // The time to draw is known only once the drawing is done.
    glFinish();
    times.drawMs = ms(start);
    scaler_.AddFrame(times);
  }
  if (capture_->pending()) capture_->WritePending(w, h);
}

void DesktopWindow::Swap() { SDL_GL_SwapWindow(window_); }

void DesktopWindow::ToggleFullscreen() {
  if (offscreen_) return;
  SetFullscreen((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0);
}

void DesktopWindow::SetFullscreen(bool on) {
  appliedFullscreen_ = on;
  settling_ = kSettlingFrames;
  if (offscreen_) return;  // the offscreen driver has no screen to fill
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  if (!on) {
    SDL_SetWindowFullscreen(window_, 0);
    // Back to the size and place the window had; the window manager, if any,
    // has put it there already and this changes nothing.
    if (full && windowedW_ > 0) {
      SDL_SetWindowSize(window_, windowedW_, windowedH_);
      SDL_SetWindowPosition(window_, windowedX_, windowedY_);
    }
    return;
  }
  if (!full) {
    // Fullscreen is asked of the window manager. With none (a bare X
    // server), nobody resizes the window, while SDL takes it to be as large
    // as the display and the picture is drawn for that size: cropped to the
    // window until the next resize. The window is therefore first moved and
    // sized to the display itself, which the server does at once; a window
    // manager then makes it fullscreen as usual.
    SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
    SDL_Rect bounds{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
      SDL_SetWindowPosition(window_, bounds.x, bounds.y);
      SDL_SetWindowSize(window_, bounds.w, bounds.h);
    }
  }
  SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void DesktopWindow::AdoptDisplay(ApplicationState& app) {
  if (app.renderScale < 0) app.renderScale = appliedScale_;
  if (!followDisplay_) return;
  if (app.window.width > 0 && app.window.height > 0) {
    std::vector<ScreenArea> displays;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
      SDL_Rect r;
      if (SDL_GetDisplayUsableBounds(i, &r) == 0) displays.push_back({r.x, r.y, r.w, r.h});
    }
    std::string note;
    const WindowPlacement p = RestorablePlacement(app.window, displays, &note);
    if (!note.empty()) Diagnostic(note);
    SDL_SetWindowSize(window_, p.width, p.height);
    if (p.positioned) SDL_SetWindowPosition(window_, p.x, p.y);
    else SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  if (!offscreen_) SDL_ShowWindow(window_);
  if (app.fullscreen) SetFullscreen(true);
  settling_ = 0;
  ReportDisplay(app);
}

void DesktopWindow::ReportDisplay(ApplicationState& app) {
  if (scaler_.adaptive() && scaler_.settled() > 0) app.settledRenderScale = scaler_.settled();
  if (!followDisplay_) return;
  const Uint32 flags = SDL_GetWindowFlags(window_);
  if (!offscreen_) appliedFullscreen_ = (flags & SDL_WINDOW_FULLSCREEN) != 0;
  app.fullscreen = appliedFullscreen_;
  if (settling_ > 0) {
    --settling_;
    return;
  }
  // What is remembered is the ordinary window, not a full or minimised one.
  if (appliedFullscreen_ || (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) != 0) return;
  WindowPlacement p;
  SDL_GetWindowPosition(window_, &p.x, &p.y);
  SDL_GetWindowSize(window_, &p.width, &p.height);
  p.positioned = true;
  app.window = p;
}

void DesktopWindow::SetIcon(const ImageData& icon) {
  if (icon.empty() || icon.width <= 0 || icon.height <= 0 ||
      icon.rgba.size() != static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height) * 4)
    return;
  // SDL copies the pixels: the surface only borrows them for the call.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(icon.rgba.data()), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    Diagnostic(std::string("the window gets no icon: ") + SDL_GetError());
    return;
  }
  SDL_SetWindowIcon(window_, surface);
  SDL_FreeSurface(surface);
}

void DesktopWindow::ApplySettings(const ApplicationState& app) {
  const bool first = !settingsApplied_;
  settingsApplied_ = true;
  if (first || (app.renderScale >= 0 && app.renderScale != appliedScale_)) {
    if (app.renderScale >= 0) appliedScale_ = app.renderScale;
    scaler_ = RenderScaleController(std::clamp(appliedScale_, 0.0, 1.0));
    // Adaptive: from where an earlier run settled, not through every step down again.
    if (scaler_.adaptive() && app.settledRenderScale > 0)
      scaler_ = RenderScaleController::AdaptiveFrom(app.settledRenderScale);
  }
  if (followDisplay_ && app.fullscreen != appliedFullscreen_) SetFullscreen(app.fullscreen);
  if (offscreen_) return;  // offscreen frames come as fast as they are drawn
  const int swap = EffectiveFramePacing(app) == kPacingVSync ? 1 : 0;
  if (swap != appliedVSync_) {
    appliedVSync_ = swap;
    SDL_GL_SetSwapInterval(swap);
  }
  if (app.sleepTimeout != appliedSleep_) {
    appliedSleep_ = app.sleepTimeout;
    if (app.sleepTimeout == Application::kNeverSleep) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
  }
}

std::string DesktopWindow::rendererName() const {
  const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return std::string(r ? r : "?") + " (" + (v ? v : "?") + ")";
}

}  // namespace flume
