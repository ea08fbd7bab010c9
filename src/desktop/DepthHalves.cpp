/*
 * Begin clears the depth or switches to the half not used last, and kept_ carries that choice
 * between frames. Depth-tested drawing belongs between Begin and End, using test() as its
 * comparison.
 */
#include "desktop/DepthHalves.h"

#include <cstring>

namespace flume {

namespace {

void SetDepthRange(float nearValue, float farValue) {
#ifdef FLUME_GLES_ONLY
  glDepthRangef(nearValue, farValue);
#else
  glDepthRange(nearValue, farValue);
#endif
}

void ClearDepth() {
  glClearDepthf(1.0f);
  // glClear obeys the depth mask, so with depth writes off the clear would do nothing.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
}

}  // namespace

bool DepthHalves::SuitsCurrentContext() {
  if (gl::ContextIsEs()) return false;
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return renderer && std::strstr(renderer, "llvmpipe");
}

void DepthHalves::Begin(int width, int height) {
  glViewport(0, 0, width, height);
  if (!enabled_) {
    ClearDepth();
    test_ = GL_LEQUAL;
    return;
  }
  Target target{0, width, height};
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target.framebuffer);
  if (!kept_ || !(kept_->target == target)) {
    ClearDepth();
    // Recorded as far, so the flip below picks the near half, where LEQUAL beats the cleared 1.0.
    kept_ = Kept{target, true};
  }
  // The other half from the values kept.
  const bool farHalf = !kept_->farHalf;
  if (farHalf)
    SetDepthRange(1.0f, 0.5f);
  else
    SetDepthRange(0.0f, 0.5f);
  test_ = farHalf ? GL_GEQUAL : GL_LEQUAL;
  kept_->farHalf = farHalf;
}

void DepthHalves::End() {
  if (enabled_) SetDepthRange(0.0f, 1.0f);
}

}  // namespace flume
