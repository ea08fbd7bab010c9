/*
 * Turns GLSL source into linked programs and pixel rows into textures, for whichever flavour of GL
 * the current context speaks. A program is made by compiling each stage behind a preamble chosen
 * from the context and then linking; the first step that fails puts its log in the error string
 * and yields 0. The calls need a current context, since even the choice of preamble asks the
 * driver.
 */
#include "desktop/GlUtil.h"

#include <cstring>
#include <vector>

#include "desktop/MipChain.h"

namespace flume::gl {

namespace {
GLuint Compile(GLenum kind, const char* src, std::string* error) {
  GLuint s = glCreateShader(kind);
  // GL reads the two strings as one source, so the #version line comes first without copying src.
  const char* parts[] = {ShaderPreamble(ContextIsEs()), src};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

bool ContextIsEs() {
#ifdef FLUME_GLES_ONLY
  return true;
#else
  // Desktop version strings begin with the number, ES ones with "OpenGL ES". A null string counts
  // as desktop.
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return version && std::strncmp(version, "OpenGL ES", 9) == 0;
#endif
}

const char* ShaderPreamble(bool es) {
  // ES fragment shaders have no default float precision; highp keeps the
  // fog and lighting the same as on the desktop.
  return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string* error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Deleting an attached shader only flags it: it goes when the program does, so nobody has to
  // keep its name.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    if (error) *error = std::string("shader link: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

GLuint UploadRgba(int width, int height, const unsigned char* rgba, bool mipmaps, bool repeat) {
  // GL's first row is the bottom one.
  std::vector<unsigned char> flipped(static_cast<size_t>(width) * height * 4);
  const size_t row = static_cast<size_t>(width) * 4;
  // With height 3, output row 0 takes source row 2 and output row 2 takes source row 0.
  for (int y = 0; y < height; ++y)
    std::copy(rgba + row * (height - 1 - y), rgba + row * (height - y), flipped.begin() + row * y);
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // The rows are packed without padding. This is context state and stays at 1 after the return.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (mipmaps) {
    // Made here rather than by glGenerateMipmap: see MipChain.h.
    MipLevel level{width, height, std::move(flipped)};
    // The chain must go down to 1x1, or the texture is incomplete for a mipmapped filter. An 8x2
    // image gets 4x1, 2x1 and 1x1.
    for (GLint i = 1; level.width > 1 || level.height > 1; ++i) {
      level = HalveRgba(level.rgba.data(), level.width, level.height);
      glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, level.width, level.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   level.rgba.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  } else {
    // GL's default minifying filter expects mipmaps, so a texture with one level needs this to be
    // complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  return tex;
}

}  // namespace flume::gl
