/*
 * Measures the least a frame can cost by drawing almost nothing and timing it. Init builds the
 * program, the quad and its texture, which only the quad floor uses; Draw makes its framebuffer on
 * first use and keeps it between calls. Measure calls Draw and then the caller's swap for each
 * frame, reading the clock around both. The GL names live as long as the object.
 */
#include "desktop/RenderFloor.h"

#include <chrono>
#include <cstdint>

#include "desktop/GlUtil.h"

namespace flume {

namespace {

using Clock = std::chrono::steady_clock;

// The quad's depth of 0.5 in clip space lands at 0.75 under the default depth range, nearer than
// the cleared 1.0, so every pixel passes the depth test.
const char* kQuadVs = R"(layout(location = 0) in vec2 aPos;
out vec2 vUv;
void main() {
  vUv = aPos * 0.5 + 0.5;
  gl_Position = vec4(aPos, 0.5, 1.0);
}
)";

const char* kQuadFs = R"(in vec2 vUv;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv * 4.0); }
)";

// A texture the size of the game's procedural ones, with mipmaps.
constexpr int kTexSize = 256;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

const char* FloorName(FloorKind kind) { return kind == FloorKind::Clear ? "clear" : "quad"; }

// Needs the GL context still current; a name of 0 was never created and is skipped.
RenderFloor::~RenderFloor() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (colour_) glDeleteRenderbuffers(1, &colour_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  if (tex_) glDeleteTextures(1, &tex_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

bool RenderFloor::Init() {
  std::string error;
  program_ = gl::BuildProgram(kQuadVs, kQuadFs, &error);
  if (!program_) return false;
  const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);
  std::vector<uint8_t> rgba(static_cast<size_t>(kTexSize) * kTexSize * 4);
  for (int y = 0; y < kTexSize; ++y)
    for (int x = 0; x < kTexSize; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * kTexSize + x) * 4];
      // Squares of 32 texels: x = 40, y = 10 gives 1 + 0, odd, so dark.
      const bool dark = ((x / 32) + (y / 32)) % 2 != 0;
      p[0] = dark ? 40 : 230;
      p[1] = static_cast<uint8_t>(x);
      p[2] = static_cast<uint8_t>(y);
      p[3] = 255;
    }
  tex_ = gl::UploadRgba(kTexSize, kTexSize, rgba.data(), true, true);
  return true;
}

void RenderFloor::Draw(FloorKind kind, int width, int height) {
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &colour_);
    glGenRenderbuffers(1, &depth_);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  // Storage is allocated again only when the size changes, so repeated frames of one size do not
  // pay for it.
  if (width != width_ || height != height_) {
    width_ = width;
    height_ = height;
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  }
  glViewport(0, 0, width, height);
  glClearColor(0.8f, 0.92f, 1.0f, 1);
  glClearDepthf(1.0f);
  // glClear leaves the depth alone while depth writes are masked off, so they are turned on first.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (kind == FloorKind::Quad) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glUseProgram(program_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex_);
    glUniform1i(glGetUniformLocation(program_, "uTex"), 0);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
  }
  // Waits until the pixels are done; without it the caller's clock would stop once the commands
  // were merely handed over.
  glFinish();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<FloorFrame> RenderFloor::Measure(FloorKind kind, int width, int height, int frames,
                                             const std::function<void()>& swap) {
  std::vector<FloorFrame> out;
  // The count must not be negative, as the cast would make it huge; 0 gives an empty result.
  out.reserve(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const auto t0 = Clock::now();
    Draw(kind, width, height);
    const auto t1 = Clock::now();
    swap();
    out.push_back({Ms(t1 - t0), Ms(Clock::now() - t1)});
  }
  return out;
}

}  // namespace flume
