#pragma once
// The 3D view's depth without a clear every frame. On a software rasteriser a
// depth clear is a write of every depth value (about 2 % of a frame at two
// threads); a GPU clears for free. So where it pays, frames take turns with
// the two halves of the depth range: one frame maps near to 0 and far to 0.5
// and keeps the nearer fragment (LEQUAL), the next maps near to 1 and far to
// 0.5 and keeps the larger value (GEQUAL). Every value the frame before left
// lies in the other half, so it loses to the first fragment drawn over it,
// as a cleared value would; the far plane meets at 0.5 in both, so the sky
// drawn at the far plane fills what the scene left, as before.
//
// That holds only while the target's depth is what the last frame left in
// it: a frame into another target (another framebuffer or size) clears, and
// so does the first one back; nothing else may write into the target's depth
// between two frames unless Forget is called. Off, every frame clears and
// uses the full range, as GL's defaults.

#include "desktop/GlUtil.h"

#include <optional>

namespace flume {

class DepthHalves {
 public:
  // Whether the current context's depth may be kept between frames: a
  // software rasteriser on desktop OpenGL, whose buffers are plain memory
  // kept across a swap. (Elsewhere a buffer swap may leave the depth
  // undefined, a browser clears it after every frame, and a GPU's clear
  // costs next to nothing anyway.)
  static bool SuitsCurrentContext();

  explicit DepthHalves(bool enabled = false) : enabled_(enabled) {}
  bool enabled() const { return enabled_; }

  // Starts a frame into the bound framebuffer of width x height: sets the
  // viewport, clears the depth when it has to and picks the frame's half.
  void Begin(int width, int height);
  // The depth test of the frame begun (GL_LEQUAL or GL_GEQUAL).
  GLenum test() const { return test_; }
  // Gives the other passes GL's full range back.
  void End();
  // The next frame clears: the target's depth was written or cleared by something else.
  void Forget() { kept_.reset(); }

 private:
  struct Target {
    GLint framebuffer = 0;
    int width = 0, height = 0;
    bool operator==(const Target&) const = default;
  };
  struct Kept {
    Target target;
    bool farHalf = false;  // the half its values lie in (a cleared 1.0 counts as the far one)
  };
  bool enabled_;
  std::optional<Kept> kept_;
  GLenum test_ = GL_LEQUAL;
};

}  // namespace flume
