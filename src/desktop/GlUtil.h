#pragma once
// Small OpenGL helpers of the desktop renderer (libepoxy, OpenGL 3.3 core).

#include <epoxy/gl.h>

#include <string>

namespace flume::gl {

// Compiles and links a vertex and fragment shader; 0 with *error on failure.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string* error);

// An RGBA8 texture from rows stored top first (flipped for GL), with mipmaps
// when `mipmaps`, repeating or clamped at the edges.
GLuint UploadRgba(int width, int height, const unsigned char* rgba, bool mipmaps, bool repeat);

}  // namespace flume::gl
