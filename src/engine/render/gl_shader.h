// Building a GL program from its two stages: the one place the renderer, the interface overlay and the
// frame-rate read-out compile and link shaders. Needs a current GL context. Also the camera's vignette
// and grade as pieces of vertex and fragment shader that every world-drawing program shares.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace bexo {

/// Compiles `header + vertex` and `header + fragment` and links them. 0 on failure, with the reason
/// ("shader does not compile: ..." or "shader does not link: ...") in `error` when given.
GLuint LinkGlProgram(const std::string& header, const char* vertex, const char* fragment, std::string* error);

/// The camera's vignette and grade. A fragment shader calls `vec3 Shade(vec3 c)` on its final colour,
/// which darkens it by the vignette where it lands on the screen; the colours it was made from have been
/// through `vec3 Grade(vec3 c)` first, in the vertex shader for what the vertices hand on, and a colour
/// uniform it mixes in is handed over graded (SetGradedColor). Both are multiplications, so a blended
/// fragment shaded this way gives the same picture as shading the blended result: the world, its
/// transparent things, its particles and the sky each do it in their own shaders and no pass over the
/// screen is left.
///
/// `fragment` after the source of `vec3 Shade(vec3 c)`.
std::string ShadedFragment(const char* fragment);
/// `vertex` after the source of `vec3 Grade(vec3 c)` and `void ShadePosition(vec4 clip)`: a vertex
/// shader whose fragments call Shade ends with `ShadePosition(gl_Position)`, which hands them where on
/// the screen they land.
std::string ShadedVertex(const char* vertex);

/// What Shade, Grade and ShadePosition read, for one frame.
struct ShadeParams {
    float shade[2] = {1, 1};        // width / height and 1, each over the distance to a corner
    float grade[4] = {1, 1, 1, 0};  // rgb: the grade; a: the vignette's strength
    bool on = false;
};

struct ShadeUniforms {
    GLint shade = -1, grade = -1;
    void Find(GLuint program);
    /// Off, the grade is white and the strength 0, which leaves every colour exactly as it was: a branch
    /// on a uniform costs llvmpipe more than the few operations it would skip.
    void Set(const ShadeParams& p) const;
};

/// Sets the vec3 uniform at `location` to (r, g, b) as Grade would leave it: times the grade while the
/// shading is on.
void SetGradedColor(GLint location, const ShadeParams& p, float r, float g, float b);

}  // namespace bexo
