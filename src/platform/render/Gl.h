#pragma once
// The one OpenGL header: OpenGL ES 3.0 (WebGL2) in the browser, OpenGL 3.3 core through epoxy
// on the desktop. The shaders keep to GLSL ES 3.00, so only their version line differs.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace hh::gl {

#ifdef __EMSCRIPTEN__
inline constexpr const char* kShaderVersion = "#version 300 es\n";
#else
inline constexpr const char* kShaderVersion = "#version 330 core\n";
#endif

// Lets the vertex stage set gl_PointSize: a switch on the desktop, always so in ES.
inline void EnablePointSize() {
#ifndef __EMSCRIPTEN__
    glEnable(GL_PROGRAM_POINT_SIZE);
#endif
}

}  // namespace hh::gl
