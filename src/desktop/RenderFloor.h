#pragma once
// The floor of this machine's renderer: what a frame costs when it draws
// next to nothing, so that the game's frame times can be read as a ratio to
// it. Two floors: clearing the window (colour and depth) alone, and one
// full-screen textured quad with the depth test on, the least a 3D frame
// with a picture in it can do. Both draw into a framebuffer of their own
// with colour and depth, the window's size: the window itself has no depth
// buffer (the 3D view has a target of its own, desktop/SceneTarget.h).

#include <functional>
#include <vector>

#include "desktop/GlUtil.h"

namespace flume {

enum class FloorKind { Clear, Quad };
const char* FloorName(FloorKind kind);

struct FloorFrame {
  double drawMs = 0;  // clear (and quad) up to glFinish
  double swapMs = 0;
};

class RenderFloor {
 public:
  RenderFloor() = default;
  ~RenderFloor();
  RenderFloor(const RenderFloor&) = delete;
  RenderFloor& operator=(const RenderFloor&) = delete;

  // Needs a current GL context; false when the shader does not build.
  bool Init();
  // Draws one floor frame of width x height into the floor's own
  // framebuffer and finishes it; the window's is bound again on return.
  void Draw(FloorKind kind, int width, int height);
  // Times `frames` floor frames, swapping each with `swap`.
  std::vector<FloorFrame> Measure(FloorKind kind, int width, int height, int frames,
                                  const std::function<void()>& swap);

 private:
  GLuint program_ = 0, vao_ = 0, vbo_ = 0, tex_ = 0;
  GLuint fbo_ = 0, colour_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace flume
