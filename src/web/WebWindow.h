#pragma once
// The game's canvas: an SDL window on the page's <canvas> with a WebGL 2
// (OpenGL ES 3.0) context, the shared renderers and the screen capture. The
// page sets the canvas's pixel size (its CSS size times a capped pixel ratio);
// the window follows it.

#include <SDL.h>

#include <memory>
#include <string>

#include "desktop/Capture.h"
#include "desktop/SceneRenderer.h"
#include "desktop/UiRenderer.h"
#include "platform/DrawList.h"

namespace flume {

class Engine;

class WebWindow {
 public:
  WebWindow() = default;
  ~WebWindow();
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  // False with *error when there is no WebGL 2 or the renderers cannot start.
  bool Open(const std::string& captureDir, std::string* error);
  // Follows the canvas's pixel size; call once a frame.
  void FollowCanvas();
  int width() const { return width_; }
  int height() const { return height_; }
  void Render(Engine& engine);
  PngCapture& capture() { return *capture_; }
  std::string rendererName() const;

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext gl_ = nullptr;
  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<UiRenderer> ui_;
  std::unique_ptr<PngCapture> capture_;
  DrawListBuilder drawList_;
  RenderStats sceneStats_;
  UiStats uiStats_;
  int width_ = 0, height_ = 0;
};

}  // namespace flume
