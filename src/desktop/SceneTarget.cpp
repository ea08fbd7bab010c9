#include "desktop/SceneTarget.h"

#include "platform/Log.h"

namespace flume {

namespace {

// The two triangles of the rectangle over the whole window (a rasteriser's
// fast path takes a rectangle as such; one large triangle it does not), the
// texture's [0,1] square mapped onto the window's.
const char* kPresentVs = R"(uniform float uFlipped;
out vec2 vUv;
void main() {
  const vec2 corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0),
                                  vec2(-1.0, 1.0), vec2(1.0, -1.0), vec2(1.0, 1.0));
  vec2 p = corners[gl_VertexID];
  vUv = p * 0.5 + 0.5;
  if (uFlipped > 0.5) vUv.y = 1.0 - vUv.y;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kPresentFs = R"(in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
void main() { fragColor = texture(uScene, vUv); }
)";

GLuint MakeSampler(GLint filter) {
  GLuint s = 0;
  glGenSamplers(1, &s);
  glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, filter);
  glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, filter);
  glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return s;
}

}  // namespace

SceneTarget::~SceneTarget() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteTextures(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  if (nearest_) glDeleteSamplers(1, &nearest_);
  if (linear_) glDeleteSamplers(1, &linear_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

bool SceneTarget::Init() {
  std::string error;
  program_ = gl::BuildProgram(kPresentVs, kPresentFs, &error);
  if (!program_) {
    Diagnostic("the pass that puts the 3D view into the window does not build: " + error);
    return false;
  }
  texLoc_ = glGetUniformLocation(program_, "uScene");
  flippedLoc_ = glGetUniformLocation(program_, "uFlipped");
  // The window's rows are kept top first, so the rasteriser sees a view
  // drawn into it upside down against one drawn into a texture: where the
  // driver can (OpenGL 4.5 or ARB_clip_control), the target is drawn the
  // same way round as the window, so that every edge and every rounding of
  // the 3D view falls as it did when it was drawn into the window itself.
  flipped_ = !gl::ContextIsEs() && (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control"));
  glGenVertexArrays(1, &vao_);  // core profiles draw nothing without one bound
  glGenFramebuffers(1, &fbo_);
  glGenTextures(1, &color_);
  glGenRenderbuffers(1, &depth_);
  nearest_ = MakeSampler(GL_NEAREST);
  linear_ = MakeSampler(GL_LINEAR);
  return true;
}

bool SceneTarget::Bind(int width, int height) {
  if (!ok_) return false;
  if (!fbo_ && !Init()) {
    ok_ = false;
    return false;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  if (width != width_ || height != height_) {
    glBindTexture(GL_TEXTURE_2D, color_);
    // OpenGL ES has BGRA only as an extension; there the order is the driver's concern.
    if (gl::ContextIsEs())
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    else
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    width_ = width;
    height_ = height;
    ok_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok_) {
      glViewport(0, 0, width, height);
      glClearColor(0, 0, 0, 1);
      glClearDepthf(1.0f);
      glDepthMask(GL_TRUE);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
  }
  if (!ok_) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return false;
  }
  if (flipped_) glClipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
  return true;
}

void SceneTarget::PresentTo(int windowWidth, int windowHeight) {
  if (flipped_) glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, windowWidth, windowHeight);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(program_);
  glUniform1i(texLoc_, 0);
  glUniform1f(flippedLoc_, flipped_ ? 1.0f : 0.0f);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, color_);
  // Texel for texel the nearest texel is the texel itself, exactly: linear
  // filtering would blend in a neighbour wherever the sample point falls a
  // hair off the texel's centre.
  const bool copy = windowWidth == width_ && windowHeight == height_;
  glBindSampler(0, copy ? nearest_ : linear_);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glBindVertexArray(0);
  glBindSampler(0, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace flume
