#include "web/WebWindow.h"

#include <emscripten/html5.h>

#include "desktop/GlUtil.h"
#include "platform/Engine.h"
#include "web/WebPage.h"

namespace flume {

WebWindow::~WebWindow() {
  ui_.reset();
  scene_.reset();
  if (gl_) SDL_GL_DeleteContext(gl_);
  if (window_) SDL_DestroyWindow(window_);
}

bool WebWindow::Open(const std::string& captureDir, std::string* error) {
  // Touches come as finger events, the mouse as the mouse: no emulation either way.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Keys the page needs itself (reload, developer tools) stay the browser's.
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = std::string("the canvas cannot start: ") + SDL_GetError();
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // Opaque: the page must not show through where the UI blends.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  web::CanvasPixelSize(&width_, &height_);
  // Neither resizable nor high-density for SDL: the page sizes the canvas
  // (with a pixel ratio capped for weak GPUs) and the window follows.
  window_ = SDL_CreateWindow("Flume", 0, 0, width_, height_, SDL_WINDOW_OPENGL);
  if (!window_) {
    *error = std::string("cannot open the canvas: ") + SDL_GetError();
    return false;
  }
  gl_ = SDL_GL_CreateContext(window_);
  if (!gl_) {
    *error = std::string("this browser has no WebGL 2: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window_, gl_);
  scene_ = std::make_unique<SceneRenderer>();
  ui_ = std::make_unique<UiRenderer>();
  if (!scene_->Init(error) || !ui_->Init(error)) {
    *error = "the renderer cannot start: " + *error;
    return false;
  }
  capture_ = std::make_unique<PngCapture>(captureDir);
  return true;
}

void WebWindow::FollowCanvas() {
  int w = 0, h = 0;
  web::CanvasPixelSize(&w, &h);
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  SDL_SetWindowSize(window_, w, h);
}

void WebWindow::Render(Engine& engine) {
  const DrawList& list = drawList_.Build(engine, width_, height_);
  scene_->Render(list, engine.assets(), width_, height_, sceneStats_);
  ui_->Render(list, engine.assets(), width_, height_, uiStats_);
  if (capture_->pending()) capture_->WritePending(width_, height_);
}

std::string WebWindow::rendererName() const {
  const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return std::string(r ? r : "?") + " (" + (v ? v : "?") + ")";
}

}  // namespace flume
