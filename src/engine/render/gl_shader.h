// Building a GL program from its two stages: the one place the renderer, the interface overlay and the
// frame-rate read-out compile and link shaders. Needs a current GL context.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace bexo {

/// Compiles `header + vertex` and `header + fragment` and links them. 0 on failure, with the reason
/// ("shader does not compile: ..." or "shader does not link: ...") in `error` when given.
GLuint LinkGlProgram(const std::string& header, const char* vertex, const char* fragment, std::string* error);

}  // namespace bexo
