#include "engine/render/gl_shader.h"

namespace bexo {

namespace {

GLuint Compile(GLenum type, const std::string& src, std::string* error) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof(log) - 1, nullptr, log);
        if (error) *error = std::string("shader does not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLuint LinkGlProgram(const std::string& header, const char* vertex, const char* fragment,
                     std::string* error) {
    GLuint v = Compile(GL_VERTEX_SHADER, header + vertex, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, header + fragment, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, v);
    glAttachShader(prog, f);
    glLinkProgram(prog);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(prog, sizeof(log) - 1, nullptr, log);
        if (error) *error = std::string("shader does not link: ") + log;
        glDeleteProgram(prog);
        return 0;
    }
    return prog;
}

// Where a fragment lands, in clip space, interpolated like any of its inputs and divided by its w
// (gl_FragCoord.w is 1 / w): under llvmpipe that is cheaper than scaling gl_FragCoord.xy per pixel, and
// it stays exact where a triangle is cut at the near plane. The grade is a multiplication by one colour, so
// it is applied to what the vertices hand on, and to a colour uniform once a frame, rather than per pixel:
// the same picture, for three multiplications a vertex instead of three a pixel.
const char* const kGlShadeVertexSource = R"(
uniform vec2 uShade;       // width / height and 1, each over the distance to a corner
uniform vec4 uShadeGrade;  // rgb: the grade; a: the vignette's strength (white and 0: no change)
out vec2 vShadePos;
vec3 Grade(vec3 c) {
    return c * uShadeGrade.rgb;
}
void ShadePosition(vec4 clip) {
    vShadePos = clip.xy * uShade;
}
)";

const char* const kGlShadeSource = R"(
uniform vec4 uShadeGrade;
in vec2 vShadePos;
vec3 Shade(vec3 c) {
    float d = length(vShadePos * gl_FragCoord.w);  // 0 in the centre, 1 in a corner
    return c * (1.0 - uShadeGrade.a * smoothstep(0.45, 1.0, d));
}
)";

std::string ShadedVertex(const char* vertex) {
    return std::string(kGlShadeVertexSource) + vertex;
}

std::string ShadedFragment(const char* fragment) {
    return std::string(kGlShadeSource) + fragment;
}

void ShadeUniforms::Find(GLuint program) {
    shade = glGetUniformLocation(program, "uShade");
    grade = glGetUniformLocation(program, "uShadeGrade");
}

void ShadeUniforms::Set(const ShadeParams& p) const {
    static constexpr float kNone[4] = {1, 1, 1, 0};
    glUniform2fv(shade, 1, p.shade);
    glUniform4fv(grade, 1, p.on ? p.grade : kNone);
}

void SetGradedColor(GLint location, const ShadeParams& p, float r, float g, float b) {
    if (p.on)
        glUniform3f(location, r * p.grade[0], g * p.grade[1], b * p.grade[2]);
    else
        glUniform3f(location, r, g, b);
}

}  // namespace bexo
