#pragma once
// The 3D view drawn at a lower resolution than the window: an offscreen
// target of colour and depth, and the pass that stretches its colour over
// the window with linear filtering.
//
// The stretch is one triangle over the window sampling the target's colour
// as a plain texture (one level, clamped, no depth test, no blending). On
// the software rasteriser it costs about what a textured full-window pass
// does either way, but a little less than a framebuffer blit of the same
// stretch (3 to 4 % of a 2-core frame at half scale, frames alternating).

#include "desktop/GlUtil.h"

namespace flume {

class SceneStretch {
 public:
  SceneStretch() = default;
  ~SceneStretch();
  SceneStretch(const SceneStretch&) = delete;
  SceneStretch& operator=(const SceneStretch&) = delete;

  // Binds a target of width x height for drawing (made or resized as
  // needed); false, with the window's framebuffer bound again, when the
  // driver cannot make one.
  bool Bind(int width, int height);
  // Stretches what was drawn into the target over the window's framebuffer
  // (bound on return) of the given size.
  void DrawToWindow(int windowWidth, int windowHeight);

 private:
  bool Init();

  GLuint fbo_ = 0, color_ = 0, depth_ = 0;
  GLuint program_ = 0, vao_ = 0;
  GLint texLoc_ = -1;
  int width_ = 0, height_ = 0;
  bool ok_ = true;
};

}  // namespace flume
