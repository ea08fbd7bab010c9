#pragma once
// The 3D view's own target: a colour texture and a depth buffer, at the
// window's size or smaller, that the view is drawn into and then put into
// the window: copied texel for texel at the window's size, stretched with
// linear filtering when smaller. The UI is drawn into the window after it.
//
// Why a target of its own at every scale, as engines present anyway: the
// window then needs no depth buffer, and a software rasteriser (Mesa's
// llvmpipe) draws simple passes into a colour-only framebuffer through a
// much cheaper "linear" path. That path wants the one colour buffer and the
// sampled texture in BGRA byte order, a fragment stage that only samples,
// and whole rectangles: so the colour is allocated as unsized RGBA given as
// BGRA bytes (which desktop OpenGL stores in BGRA order; a sized RGBA8 is
// stored in RGBA order), and the pass is the two triangles of one
// rectangle, not one large triangle. At the window's size the copy samples
// the nearest texel, which the path turns into a row copy; a GPU does
// either for next to nothing.

#include "desktop/GlUtil.h"

namespace flume {

class SceneTarget {
 public:
  SceneTarget() = default;
  ~SceneTarget();
  SceneTarget(const SceneTarget&) = delete;
  SceneTarget& operator=(const SceneTarget&) = delete;

  // Binds the target at width x height for drawing (rows top first where
  // the driver can, as the window's: see flipped_). Made or resized as
  // needed, and cleared then (colour to opaque black, depth to far), so
  // that no pixel ever shows memory of another size or of nothing. False,
  // with the window's framebuffer bound again, when the driver cannot make one.
  bool Bind(int width, int height);
  // Puts what was drawn into the window's framebuffer (bound on return, and
  // drawn the usual way round again) of
  // the given size: a copy when it is the target's size, else a stretch.
  void PresentTo(int windowWidth, int windowHeight);
  GLuint framebuffer() const { return fbo_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  bool Init();

  GLuint fbo_ = 0, color_ = 0, depth_ = 0;
  GLuint program_ = 0, vao_ = 0;
  GLuint nearest_ = 0, linear_ = 0;  // samplers: the copy and the stretch
  GLint texLoc_ = -1, flippedLoc_ = -1;
  bool flipped_ = false;  // drawn with its rows top first, as the window's
  int width_ = 0, height_ = 0;
  bool ok_ = true;
};

}  // namespace flume
