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

}  // namespace bexo
