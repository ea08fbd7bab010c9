#include "desktop/DesktopWindow.h"

#include "desktop/GlUtil.h"

#include <vector>

#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#endif

#include "platform/Engine.h"

namespace flume {

namespace {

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
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  const int w = options.width > 0 ? options.width : kDefaultWindowWidth;
  const int h = options.height > 0 ? options.height : kDefaultWindowHeight;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (offscreen_) flags |= SDL_WINDOW_HIDDEN;
  window_ = SDL_CreateWindow("Flume", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window_) return fail(1, std::string("cannot open a window: ") + SDL_GetError());
  gl_ = SDL_GL_CreateContext(window_);
  if (!gl_)
    return fail(1, std::string("cannot get an ") + (gles_ ? "OpenGL ES 3.0" : "OpenGL 3.3 core") +
                       " context: " + SDL_GetError());
  SDL_GL_MakeCurrent(window_, gl_);
  SDL_GL_SetSwapInterval(0);

  scene_ = std::make_unique<SceneRenderer>();
  ui_ = std::make_unique<UiRenderer>();
  std::string error;
  if (!scene_->Init(&error) || !ui_->Init(&error)) return fail(1, "the renderer cannot start: " + error);
  capture_ = std::make_unique<PngCapture>(options.captureDir.empty() ? DefaultCaptureDir() : options.captureDir);
  return true;
}

void DesktopWindow::DrawableSize(int* w, int* h) const { SDL_GL_GetDrawableSize(window_, w, h); }
void DesktopWindow::WindowSize(int* w, int* h) const { SDL_GetWindowSize(window_, w, h); }

void DesktopWindow::Render(Engine& engine) {
  int w = 0, h = 0;
  DrawableSize(&w, &h);
  const DrawList& list = drawList_.Build(engine, w, h);
  scene_->Render(list, engine.assets(), w, h, sceneStats_);
  ui_->Render(list, engine.assets(), w, h, uiStats_);
  if (capture_->pending()) capture_->WritePending(w, h);
}

void DesktopWindow::Swap() { SDL_GL_SwapWindow(window_); }

void DesktopWindow::ToggleFullscreen() {
  if (offscreen_) return;
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void DesktopWindow::ApplySettings(const ApplicationState& app) {
  if (offscreen_) return;  // offscreen frames come as fast as they are drawn
  if (app.vSyncCount != appliedVSync_) {
    appliedVSync_ = app.vSyncCount;
    SDL_GL_SetSwapInterval(app.vSyncCount > 0 ? 1 : 0);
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
