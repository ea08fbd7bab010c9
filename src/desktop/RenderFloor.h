#pragma once
// The floor of this machine's renderer: what a frame costs when it draws
// next to nothing, so that the game's frame times can be read as a ratio to
// it. Two floors: clearing the window (colour and depth) alone, and one
// full-screen textured quad with the depth test on, the least a 3D frame
// with a picture in it can do.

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
  // Draws one floor frame into the bound framebuffer and finishes it.
  void Draw(FloorKind kind, int width, int height);
  // Times `frames` floor frames, swapping each with `swap`.
  std::vector<FloorFrame> Measure(FloorKind kind, int width, int height, int frames,
                                  const std::function<void()>& swap);

 private:
  GLuint program_ = 0, vao_ = 0, vbo_ = 0, tex_ = 0;
};

}  // namespace flume
