/*
 * Lets the 3D view be drawn at a size of its own and stretches it over the window. Bind creates
 * the GL objects on first use, gives them storage of the wanted size and leaves the offscreen
 * framebuffer bound for the scene; DrawToWindow then samples that colour into the window's
 * framebuffer. Both need a current GL context, and DrawToWindow relies on a Bind that returned
 * true. A failure is remembered, so later Binds return false at once.
 */
#include "desktop/SceneStretch.h"

#include "platform/Log.h"

namespace flume {

namespace {

// One triangle that covers the whole window: its corners at (-1,-1), (3,-1)
// and (-1,3), the texture's [0,1] square mapped onto the window's.
const char* kStretchVs = R"(out vec2 vUv;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vUv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kStretchFs = R"(in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
void main() { fragColor = texture(uScene, vUv); }
)";

}  // namespace

SceneStretch::~SceneStretch() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteTextures(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

bool SceneStretch::Init() {
  std::string error;
  program_ = gl::BuildProgram(kStretchVs, kStretchFs, &error);
  if (!program_) {
    Diagnostic("the 3D view's stretch does not build: " + error);
    return false;
  }
  texLoc_ = glGetUniformLocation(program_, "uScene");
  glGenVertexArrays(1, &vao_);  // core profiles draw nothing without one bound
  glGenFramebuffers(1, &fbo_);
  glGenTextures(1, &color_);
  glGenRenderbuffers(1, &depth_);
  return true;
}

bool SceneStretch::Bind(int width, int height) {
  if (!ok_) return false;
  // Init generates fbo_ only after the program has built, so zero here means that nothing has been
  // set up yet.
  if (!fbo_ && !Init()) {
    ok_ = false;
    return false;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  if (width != width_ || height != height_) {
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Only level 0 has storage, so the sampler must not look for further mipmap levels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    width_ = width;
    height_ = height;
    // The verdict is kept in ok_: after an incomplete framebuffer no later size is tried.
    ok_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  if (!ok_) glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return ok_;
}

void SceneStretch::DrawToWindow(int windowWidth, int windowHeight) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, windowWidth, windowHeight);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(program_);
  glUniform1i(texLoc_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, color_);
  glBindVertexArray(vao_);
  // The vertex shader derives the corners from gl_VertexID, so no vertex buffer is needed. Vertex
  // 1 at x = 3 gets u = 2, which makes u exactly 1 at the window's right edge, x = 1.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace flume
