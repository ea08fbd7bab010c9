#pragma once
// The renderers' OpenGL: one source for OpenGL 3.3 core (the desktop, through
// libepoxy) and OpenGL ES 3.0 (WebGL 2 in a browser, phones). Code that draws
// includes this header rather than a GL header of its own, uses only what
// both APIs have, and builds its shaders with BuildProgram, which puts the
// right version line in front of the shared GLSL.

#if defined(__EMSCRIPTEN__) || defined(__ANDROID__)
#include <GLES3/gl3.h>
#define FLUME_GLES_ONLY 1
#else
#include <epoxy/gl.h>
#endif

#include <string>

namespace flume::gl {

// Whether the current context is OpenGL ES (WebGL 2 reports itself as ES 3.0).
bool ContextIsEs();

// The lines that go before every shader of the renderers: "#version 330 core"
// on desktop OpenGL, "#version 300 es" with default precisions on ES.
const char* ShaderPreamble(bool es);

// Compiles and links a vertex and fragment shader written without a #version
// line, for the current context; 0 with *error on failure.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string* error);

// An RGBA8 texture from rows stored top first (flipped for GL), with mipmaps
// when `mipmaps`, repeating or clamped at the edges.
GLuint UploadRgba(int width, int height, const unsigned char* rgba, bool mipmaps, bool repeat);

}  // namespace flume::gl
