// What one full-window pass costs on this machine's renderer, by the work its
// pixels do: the 3D pass's fragment stages (with and without a texture, the
// texture sampled in other ways), a pixel hidden behind a nearer one, and the
// ways of putting the 3D view into the window. Each frame clears colour and
// depth and draws one variant; the variants take turns frame by frame, so a
// change of the machine's load shifts them all alike. Prints each one's
// median drawing time (up to glFinish) and that time less the clear's.
//
// The 3D pass's variants draw into a framebuffer with colour and depth of
// the window's size (the 3D view's own target); the ways of putting a view
// into the window (which has no depth buffer) draw into the window.
//
//   build/release/render_passes [--width W] [--height H] [--frames N]
//   LP_NUM_THREADS=2 taskset -c 0,1 build/release/render_passes

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "BenchWindow.h"
#include "desktop/BenchReport.h"
#include "desktop/GlUtil.h"
#include "desktop/SceneTarget.h"

using namespace flume;

namespace {

using Clock = std::chrono::steady_clock;

// The 3D pass's inputs to its fragment stage, over a full-window quad at a
// chosen depth: texture coordinates repeating twice, a tint and a fog share.
const char* kQuadVs = R"(layout(location = 0) in vec2 aPos;
uniform float uDepth;
out vec2 vUv;
out vec4 vTint;
out float vFog;
void main() {
  vUv = (aPos * 0.5 + 0.5) * 2.0;
  vTint = vec4(0.4, 0.8, 1.0, 1.0) * (1.0 + 0.1 * aPos.x);
  vFog = 0.2 + 0.1 * aPos.y;
  gl_Position = vec4(aPos, uDepth, 1.0);
}
)";

// As the mesh program's two fragment stages (desktop/SceneRenderer.cpp).
const char* kTexturedFs = R"(in vec2 vUv;
in vec4 vTint;
in float vFog;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  vec4 base = vTint * texture(uTex, vUv);
  fragColor = vec4(mix(base.rgb, vec3(0.8, 0.9, 1.0), vFog), base.a);
}
)";

const char* kPlainFs = R"(in vec4 vTint;
in float vFog;
out vec4 fragColor;
void main() { fragColor = vec4(mix(vTint.rgb, vec3(0.8, 0.9, 1.0), vFog), vTint.a); }
)";

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

GLuint Texture(int width, int height, bool mipmaps, GLenum minFilter, GLenum magFilter) {
  std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<unsigned char>((i * 37) ^ (i >> 7));
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  const GLuint tex = gl::UploadRgba(width, height, rgba.data(), mipmaps, true);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter));
  return tex;
}

}  // namespace

int main(int argc, char** argv) {
  int width = kDefaultWindowWidth, height = kDefaultWindowHeight, frames = 300;
  if (!bench::ParsePositiveFlags(argc, argv, {{"--width", &width}, {"--height", &height}, {"--frames", &frames}},
                                 "render_passes", "[--width W] [--height H] [--frames N]"))
    return 2;
  DesktopWindow window;
  int code = 0;
  if (!bench::OpenOffscreen(window, width, height, "render_passes", &code)) return code;
  std::string error;
  const GLuint textured = gl::BuildProgram(kQuadVs, kTexturedFs, &error);
  const GLuint plain = textured ? gl::BuildProgram(kQuadVs, kPlainFs, &error) : 0;
  if (!plain) {
    std::fprintf(stderr, "render_passes: %s\n", error.c_str());
    return 1;
  }
  const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  GLuint vao = 0, vbo = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  int w = 0, h = 0;
  window.DrawableSize(&w, &h);

  // The game's procedural textures: 128 x 128 with mipmaps, the nearest level.
  const GLuint game = Texture(128, 128, true, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR);
  const GLuint noMips = Texture(128, 128, false, GL_LINEAR, GL_LINEAR);
  const GLuint nearest = Texture(128, 128, true, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST);
  const GLuint small = Texture(32, 32, true, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR);
  // The 3D view's own targets at the window's size and at half of it
  // (desktop/SceneTarget.h), each filled once with a textured pass, to put
  // into the window.
  SceneTarget full, half;
  auto fill = [&](SceneTarget& t, int tw, int th) {
    if (!t.Bind(tw, th)) return false;
    glDisable(GL_DEPTH_TEST);
    glUseProgram(textured);
    glUniform1f(glGetUniformLocation(textured, "uDepth"), 0);
    glUniform1i(glGetUniformLocation(textured, "uTex"), 0);
    glBindTexture(GL_TEXTURE_2D, game);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    t.PresentTo(w, h);
    return true;
  };
  if (!fill(full, w, h) || !fill(half, std::max(1, w / 2), std::max(1, h / 2))) {
    std::fprintf(stderr, "render_passes: the driver cannot make the 3D view's target\n");
    return 1;
  }
  // The 3D view's target.
  GLuint target = 0, colour = 0, depth = 0;
  glGenFramebuffers(1, &target);
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  auto quad = [&](GLuint program, GLuint tex, float depth) {
    glUseProgram(program);
    glUniform1f(glGetUniformLocation(program, "uDepth"), depth);
    glUniform1i(glGetUniformLocation(program, "uTex"), 0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glBindVertexArray(vao);  // putting a view into the window binds its own
    glDrawArrays(GL_TRIANGLES, 0, 6);
  };
  struct Pass {
    const char* name;
    std::function<void()> draw;
    bool intoWindow = false;
  };
  const std::vector<Pass> passes = {
      {"clear alone", [] {}},
      {"untextured", [&] { quad(plain, 0, 0); }},
      {"textured, 128 px, mipmaps (the game's)", [&] { quad(textured, game, 0); }},
      {"textured, 128 px, no mipmaps", [&] { quad(textured, noMips, 0); }},
      {"textured, 128 px, nearest texel", [&] { quad(textured, nearest, 0); }},
      {"textured, 32 px, mipmaps", [&] { quad(textured, small, 0); }},
      {"untextured, a textured one hidden behind",
       [&] {
         quad(plain, 0, 0);
         quad(textured, game, 0.5f);
       }},
      {"the window's clear alone", [] {}, true},
      {"a full-size view copied (the nearest texel)", [&] { full.PresentTo(w, h); }, true},
      {"a full-size view copied by glBlitFramebuffer",
       [&] {
         glBindFramebuffer(GL_READ_FRAMEBUFFER, full.framebuffer());
         glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
         glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
       },
       true},
      {"a half-size view stretched", [&] { half.PresentTo(w, h); }, true},
  };
  std::vector<std::vector<double>> times(passes.size());
  for (int f = 0; f < frames; ++f)
    for (size_t i = 0; i < passes.size(); ++i) {
      const auto t0 = Clock::now();
      glBindFramebuffer(GL_FRAMEBUFFER, passes[i].intoWindow ? 0 : target);
      glViewport(0, 0, w, h);
      glClearColor(0.5f, 0.6f, 0.7f, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      if (passes[i].intoWindow) {
        glDisable(GL_DEPTH_TEST);
      } else {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
      }
      passes[i].draw();
      glFinish();
      times[i].push_back(Ms(Clock::now() - t0));
      window.Swap();
    }
  std::printf("render passes: %dx%d, %d frames each, %s\n", w, h, frames, window.rendererName().c_str());
  size_t windowClear = 0;
  while (!passes[windowClear].intoWindow) ++windowClear;
  for (size_t i = 0; i < passes.size(); ++i) {
    // Each against the clear of its own framebuffer.
    const double clear = Percentile(times[passes[i].intoWindow ? windowClear : 0], 50);
    const double median = Percentile(times[i], 50);
    std::printf("%-46s median %.2f ms, less the clear %.2f ms\n", passes[i].name, median, median - clear);
  }
  return 0;
}
