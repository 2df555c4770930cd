// The OpenGL backend: one instanced draw per batch of the frame's draw list, the bend, lighting and fog
// in the vertex shader, a sky gradient filled in behind the world, the particles over the world, and the
// camera's grade worked into the colours the vertices hand on and its vignette into every fragment's
// final colour (a pass of its own only where no sky covers the background).
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/gl_particles.h"
#include "engine/render/gl_shader.h"
#include "engine/render/gl_texture.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"

namespace bexo {

namespace {

constexpr const char* kWorldVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iRow0;
layout(location = 5) in vec4 iRow1;
layout(location = 6) in vec4 iRow2;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
uniform mat4 uView;
uniform mat4 uProj;
uniform vec2 uBend;  // x: sideways, y: down; see WorldBend
uniform vec3 uToSun;
uniform vec3 uSun;
uniform vec3 uAmbient;
uniform vec2 uFog;  // linear: start and 1 / (end - start); exponential: 0 and density
uniform vec3 uFogColor;  // graded already
out vec4 vColor;
#ifdef TEXTURED
out float vFog;
out vec2 vUV;
out vec3 vEmission;
#endif
void main() {
    vec4 p = vec4(aPos, 1.0);
    vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
    // Normals go through the matrix with each axis divided by its squared length: the inverse
    // transpose of a rotation and scale, without inverting anything.
    vec3 c0 = vec3(iRow0.x, iRow1.x, iRow2.x);
    vec3 c1 = vec3(iRow0.y, iRow1.y, iRow2.y);
    vec3 c2 = vec3(iRow0.z, iRow1.z, iRow2.z);
    vec3 n = c0 * (aNormal.x / max(dot(c0, c0), 1e-12)) + c1 * (aNormal.y / max(dot(c1, c1), 1e-12)) +
             c2 * (aNormal.z / max(dot(c2, c2), 1e-12));
    float lit = max(dot(normalize(n), uToSun), 0.0);
    vec4 albedo = aColor * iColor;
    vec3 rgb = albedo.rgb * (uAmbient + uSun * lit);

    vec4 v = uView * vec4(world, 1.0);
    float z2 = v.z * v.z;
    v.x += uBend.x * z2;
    v.y -= uBend.y * z2;
    gl_Position = uProj * v;
    ShadePosition(gl_Position);

    // One program per fog mode: a branch here would cost every vertex all the modes.
    float d = max(-v.z, 0.0);
#if FOG_MODE == 1
    float fog = (d - uFog.x) * uFog.y;
#elif FOG_MODE == 2
    float fog = 1.0 - exp(-uFog.y * d);
#elif FOG_MODE == 3
    float e = uFog.y * d;
    float fog = 1.0 - exp(-e * e);
#else
    float fog = 0.0;
#endif
#ifdef TEXTURED
    vFog = clamp(fog, 0.0, 1.0);
    vColor = vec4(Grade(rgb), albedo.a);
    vEmission = Grade(iEmission.rgb * aColor.rgb);
    vUV = aUV;
#else
    // Fog mixed here leaves the fragment shader nothing to do; triangles are cut short enough (5
    // units along the road) that the clamp inside one is never seen.
    vColor = vec4(mix(Grade(rgb + iEmission.rgb * aColor.rgb), uFogColor, clamp(fog, 0.0, 1.0)), albedo.a);
#endif
}
)";

constexpr const char* kWorldFragment = R"(
in vec4 vColor;
out vec4 oColor;
#ifdef TEXTURED
in float vFog;
in vec2 vUV;
in vec3 vEmission;
uniform vec3 uFogColor;  // graded already
uniform sampler2D uMainTex;
uniform sampler2D uEmissionMap;
void main() {
    vec4 c = vColor * texture(uMainTex, vUV);
    c.rgb += vEmission * texture(uEmissionMap, vUV).rgb;
    oColor = vec4(Shade(mix(c.rgb, uFogColor, vFog)), c.a);
}
#else
void main() {
    oColor = vec4(Shade(vColor.rgb), vColor.a);
}
#endif
)";

// The sky: a grid over the screen at the far plane with its gradient worked out per vertex, so that a
// pixel costs nothing beyond its colour. Only the bands reaching above the horizon are drawn (the clear
// colour is the sky below it), after the world, where the depth test leaves them only the pixels the
// world did not cover.
constexpr const char* kSkyVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec4 aColor;
out vec4 vColor;
void main() {
    vColor = vec4(Grade(aColor.rgb), aColor.a);
    gl_Position = vec4(aPos, 1.0, 1.0);
    ShadePosition(gl_Position);
}
)";

constexpr const char* kSkyFragment = R"(
in vec4 vColor;
out vec4 oColor;
void main() {
    oColor = vec4(Shade(vColor.rgb), vColor.a);
}
)";

// The camera's vignette and grade over a background no sky covers: one triangle over the whole screen
// whose colour the blend multiplies into the finished picture.
constexpr const char* kVignetteVertex = R"(
out vec2 vPos;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    vPos = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

constexpr const char* kVignetteFragment = R"(
in vec2 vPos;
out vec4 oColor;
uniform vec2 uAspect;  // width / height and 1, each over the distance to a corner
uniform float uStrength;
uniform vec3 uGrade;
void main() {
    float d = length(vPos * uAspect);  // 0 in the centre, 1 in a corner
    float shade = 1.0 - uStrength * smoothstep(0.45, 1.0, d);
    oColor = vec4(uGrade * shade, 1.0);
}
)";

constexpr int kSkyCols = 8, kSkyRows = 24;
constexpr float kSkyFade = 0.5f;  // elevation (sine) where the horizon colour has turned into the top one
constexpr float kSkyCut = 0.06f;  // ... and below the horizon, into the bottom one
struct SkyVertex {
    float x, y;
    uint32_t color;
};

float SmoothStep01(float edge, float v) {
    float t = Mathf::Clamp01(v / edge);
    return t * t * (3.0f - 2.0f * t);
}

struct Instance {
    float rows[12];
    float color[4];
    float emission[4];
};
static_assert(sizeof(Instance) == 80);

uint32_t nextRendererId = 1;

struct WorldProgram {
    GLuint id = 0;
    bool failed = false;  // would not build: its batches are left out
    GLint view = -1, proj = -1, bend = -1, toSun = -1, sun = -1, ambient = -1, fog = -1, fogColor = -1;
    ShadeUniforms shade;
    bool Init(const std::string& header, int fogMode, bool textured, std::string* error) {
        std::string defines = header + "#define FOG_MODE " + std::to_string(fogMode) + "\n";
        if (textured) defines += "#define TEXTURED\n";
        id = LinkGlProgram(defines, ShadedVertex(kWorldVertex).c_str(),
                           ShadedFragment(kWorldFragment).c_str(), error);
        if (!id) return false;
        shade.Find(id);
        view = glGetUniformLocation(id, "uView");
        proj = glGetUniformLocation(id, "uProj");
        bend = glGetUniformLocation(id, "uBend");
        toSun = glGetUniformLocation(id, "uToSun");
        sun = glGetUniformLocation(id, "uSun");
        ambient = glGetUniformLocation(id, "uAmbient");
        fog = glGetUniformLocation(id, "uFog");
        fogColor = glGetUniformLocation(id, "uFogColor");
        if (textured) {
            glUseProgram(id);
            glUniform1i(glGetUniformLocation(id, "uMainTex"), 0);
            glUniform1i(glGetUniformLocation(id, "uEmissionMap"), 1);
        }
        return true;
    }
    void SetFrame(const ViewParams& v, const Environment& e, const ShadeParams& sp) const {
        glUseProgram(id);
        shade.Set(sp);
        glUniformMatrix4fv(view, 1, GL_FALSE, v.view.m);
        glUniformMatrix4fv(proj, 1, GL_FALSE, v.projection.m);
        glUniform2f(bend, e.bendSide, e.bendDown);
        glUniform3f(toSun, e.toSun.x, e.toSun.y, e.toSun.z);
        glUniform3f(sun, e.sun.r, e.sun.g, e.sun.b);
        glUniform3f(ambient, e.ambient.r, e.ambient.g, e.ambient.b);
        if (e.fog && e.fogMode == FogMode::Linear)
            glUniform2f(fog, e.fogStart, 1.0f / (e.fogEnd - e.fogStart));
        else
            glUniform2f(fog, 0.0f, e.fogDensity);
        SetGradedColor(fogColor, sp, e.fogColor.r, e.fogColor.g, e.fogColor.b);
    }
};

class GlRenderer final : public Renderer, public GlTextureSource, public MeshKeeper {
public:
    ~GlRenderer() override {
        // The meshes outlive the buffers that hold their only copy.
        for (const GpuMesh& m : meshes_)
            if (m.held) m.held->EnsureReadable();
        for (const GpuMesh& m : meshes_) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
        }
        for (GLuint t : textures_)
            glDeleteTextures(1, &t);
        glDeleteTextures(1, &white_);
        glDeleteBuffers(kRing, instanceBuffers_);
        glDeleteVertexArrays(1, &skyVao_);
        glDeleteBuffers(1, &skyVbo_);
        glDeleteBuffers(1, &skyIbo_);
        for (auto& byFog : programs_)
            for (WorldProgram& p : byFog)
                glDeleteProgram(p.id);
        glDeleteProgram(sky_);
        glDeleteProgram(vignette_);
    }

    bool Init(std::string* error) {
        int version = epoxy_gl_version();
        bool desktop = epoxy_is_desktop_gl();
        if ((desktop && version < 33) || (!desktop && version < 30)) {
            if (error)
                *error = std::string("OpenGL 3.3 or OpenGL ES 3.0 is needed; this driver offers ") +
                         (desktop ? "OpenGL " : "OpenGL ES ") + std::to_string(version / 10) + "." +
                         std::to_string(version % 10);
            return false;
        }
        std::string header = desktop ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\n";
        header_ = header;
        particles_.Init(header);
        // Every program is built when a frame first needs it (one that will not build is named in the
        // log, and what it draws is left out): each costs a few milliseconds, and the loader's first frame,
        // which the player waits for, draws no world at all.
        glGenVertexArrays(1, &skyVao_);
        glGenBuffers(1, &skyVbo_);
        glGenBuffers(1, &skyIbo_);
        glBindVertexArray(skyVao_);
        glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
        glBufferData(GL_ARRAY_BUFFER, sizeof(skyGrid_), nullptr, GL_DYNAMIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(SkyVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SkyVertex),
                              reinterpret_cast<const void*>(offsetof(SkyVertex, color)));
        std::vector<uint16_t> idx;
        for (int r = 0; r < kSkyRows; ++r)
            for (int c = 0; c < kSkyCols; ++c) {
                auto at = [](int row, int col) { return static_cast<uint16_t>(row * (kSkyCols + 1) + col); };
                for (uint16_t i :
                     {at(r, c), at(r + 1, c), at(r + 1, c + 1), at(r, c), at(r + 1, c + 1), at(r, c + 1)})
                    idx.push_back(i);
            }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIbo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint16_t)),
                     idx.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
        glGenBuffers(kRing, instanceBuffers_);

        // Stands in for a missing texture of a textured material, so one shader serves every case.
        glGenTextures(1, &white_);
        glBindTexture(GL_TEXTURE_2D, white_);
        const uint8_t px[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        rendererName_ = renderer ? renderer : "unknown";
        id_ = nextRendererId++;
        instances_.reserve(2048);
        meshes_.reserve(256);
        textures_.reserve(64);
        return true;
    }

    void Render(const World& world, int width, int height) override { Draw(world, width, height, false); }
    void Prepare(const World& world, int width, int height) override { Draw(world, width, height, true); }

    const RenderStats& stats() const override { return stats_; }
    const DrawList& lastFrame() const override { return list_; }
    const char* name() const override { return rendererName_.c_str(); }

private:
    // The frame as the camera sees it, or only made ready (`onePixel`): the same draws into a viewport of
    // one pixel, which costs the rasteriser next to nothing.
    void Draw(const World& world, int width, int height, bool onePixel) {
        onePixel_ = onePixel;
        if (onePixel) {
            // The clear too keeps to the one pixel: the rest of the picture is the interface's.
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, 1, 1);
        }
        DrawFrame(world, width, height, onePixel);
        if (onePixel) glDisable(GL_SCISSOR_TEST);
    }

    void DrawFrame(const World& world, int width, int height, bool onePixel) {
        list_.Build(world, width, height);
        const ViewParams& view = list_.view();
        const Environment& env = list_.environment();
        ++stats_.frames;
        stats_.drawCalls = 0;
        stats_.items = static_cast<uint32_t>(list_.items().size());
        stats_.culled = static_cast<uint32_t>(list_.culledCount());
        stats_.triangles = 0;
        stats_.uploads = 0;
        stats_.particles = 0;

        glViewport(0, 0, width > 0 && !onePixel ? width : 1, height > 0 && !onePixel ? height : 1);
        glDepthMask(GL_TRUE);
        // Below the horizon the sky is one colour, so the clear paints it and the sky's grid is drawn only
        // where its gradient is.
        Color bg = env.sky ? env.skyBottom : env.background;
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (!view.valid) return;

        UploadInstances();

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Meshes wind so that cross(b - a, c - a) points out in the game's left-handed world; the view's
        // flip of z turns that into clockwise on screen.
        glFrontFace(GL_CW);
        fogMode_ = !env.fog                              ? 0
                   : env.fogMode == FogMode::Linear      ? 1
                   : env.fogMode == FogMode::Exponential ? 2
                                                         : 3;
        ready_[0] = ready_[1] = false;
        // With a sky the world and the sky between them cover every pixel, so the vignette and grade go
        // into their own colours; without one, the background is shaded by a pass of its own.
        const bool shaded = view.vignette > 0.0f || view.grade != Color::white();
        shade_.on = shaded && env.sky;
        const float toCorner = 1.0f / std::sqrt(view.aspect * view.aspect + 1.0f);
        shade_.shade[0] = view.aspect * toCorner;
        shade_.shade[1] = toCorner;
        shade_.grade[0] = view.grade.r;
        shade_.grade[1] = view.grade.g;
        shade_.grade[2] = view.grade.b;
        shade_.grade[3] = view.vignette;

        const auto& batches = list_.batches();
        size_t b = 0;
        for (; b < batches.size() && !batches[b].transparent; ++b)
            DrawBatch(batches[b], view, env);

        if (env.sky) DrawSky(view, env);

        if (b < batches.size()) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            for (; b < batches.size(); ++b)
                DrawBatch(batches[b], view, env);
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }
        particles_.Draw(world.render(), view, env, shade_, *this, stats_);
        current_ = nullptr;
        if (shaded && !env.sky) DrawVignette(view);
        glBindVertexArray(0);
    }

    static constexpr int kRing = 3;
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0, vertexCount = 0;
        const Mesh* held = nullptr;  // handed its vertices and indices over to these buffers
    };

    // Reads a buffer back into memory the size of its contents.
    static void ReadBuffer(GLenum target, GLuint buffer, void* out, size_t bytes) {
        if (bytes == 0) return;
        glBindBuffer(target, buffer);
        const void* p = glMapBufferRange(target, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT);
        if (p) {
            std::memcpy(out, p, bytes);
            glUnmapBuffer(target);
        } else {
            Debug::LogError("a mesh's buffer could not be read back from the GPU (error " +
                            std::to_string(glGetError()) + ")");
            std::memset(out, 0, bytes);
        }
    }

    void GiveBack(const Mesh& m, std::vector<Vertex>& vertices, std::vector<uint32_t>& indices) override {
        GpuMesh& g = meshes_[m.gpu.slot];
        g.held = nullptr;
        GLint vao = 0, array = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &array);
        glBindVertexArray(g.vao);  // the index buffer is the vertex array's to bind
        vertices.resize(static_cast<size_t>(g.vertexCount));
        indices.resize(static_cast<size_t>(g.indexCount));
        ReadBuffer(GL_ARRAY_BUFFER, g.vbo, vertices.data(), vertices.size() * sizeof(Vertex));
        ReadBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo, indices.data(), indices.size() * sizeof(uint32_t));
        glBindVertexArray(static_cast<GLuint>(vao));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(array));
    }

    void Forget(const Mesh& m) override { meshes_[m.gpu.slot].held = nullptr; }

    GpuMesh& MeshFor(const Mesh& m) {
        // Drawn before by another renderer: that one has the vertices.
        if (m.handedOver() && m.gpu.owner != id_) m.EnsureReadable();
        if (m.gpu.owner != id_ || m.gpu.slot >= meshes_.size()) {
            m.gpu.owner = id_;
            m.gpu.slot = static_cast<uint32_t>(meshes_.size());
            m.gpu.version = 0;
            GpuMesh g;
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
            const auto stride = static_cast<GLsizei>(sizeof(Vertex));
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offsetof(Vertex, position)));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offsetof(Vertex, normal)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offsetof(Vertex, uv)));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                  reinterpret_cast<const void*>(offsetof(Vertex, color)));
            for (GLuint a = 4; a <= 8; ++a) {
                glEnableVertexAttribArray(a);
                glVertexAttribDivisor(a, 1);
            }
            meshes_.push_back(g);
        }
        GpuMesh& g = meshes_[m.gpu.slot];
        if (m.gpu.version != m.version()) {
            m.gpu.version = m.version();
            ++stats_.uploads;
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(Vertex)),
                         m.vertices.data(), GL_STATIC_DRAW);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
                         GL_STATIC_DRAW);
            g.indexCount = static_cast<GLsizei>(m.indices.size());
            g.vertexCount = static_cast<GLsizei>(m.vertices.size());
            // The buffers are the mesh's copy from now on; it asks for it back if it is read again.
            m.HandOver(this);
            g.held = &m;
        }
        return g;
    }

    GLuint TextureFor(const Texture2D* t) override {
        if (!t) return white_;
        if (t->gpu.owner != id_ || t->gpu.slot >= textures_.size()) {
            t->gpu.owner = id_;
            t->gpu.slot = static_cast<uint32_t>(textures_.size());
            t->gpu.version = 0;
            GLuint name = 0;
            glGenTextures(1, &name);
            textures_.push_back(name);
        }
        GLuint name = textures_[t->gpu.slot];
        if (t->gpu.version != t->version()) {
            t->gpu.version = t->version();
            ++stats_.uploads;
            glBindTexture(GL_TEXTURE_2D, name);
            // Pictures are stored from the top row; texture coordinate v = 0 is their bottom.
            const size_t row = static_cast<size_t>(t->width()) * 4;
            flipped_.resize(t->pixels().size());
            for (int y = 0; y < t->height(); ++y)
                std::memcpy(&flipped_[static_cast<size_t>(y) * row],
                            &t->pixels()[static_cast<size_t>(t->height() - 1 - y) * row], row);
            bool point = t->filterMode == FilterMode::Point;
            UploadTexture(GL_RGBA8, GL_RGBA, t->width(), t->height(), 4, flipped_.data(), !point, scratch_);
            // No anisotropic filtering: under llvmpipe it costs whole seconds a frame, and flat-shaded
            // content gains nothing from it.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                            point ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
            GLint wrap = t->wrapMode == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        }
        return name;
    }

    void UploadInstances() {
        const auto& items = list_.items();
        instances_.resize(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            const DrawItem& it = items[i];
            Instance& in = instances_[i];
            std::memcpy(in.rows, it.model, sizeof(in.rows));
            in.color[0] = it.color.r, in.color[1] = it.color.g, in.color[2] = it.color.b,
            in.color[3] = it.color.a;
            in.emission[0] = it.emission.r, in.emission[1] = it.emission.g, in.emission[2] = it.emission.b;
            in.emission[3] = 0.0f;
        }
        ring_ = (ring_ + 1) % kRing;
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffers_[ring_]);
        const size_t bytes = instances_.size() * sizeof(Instance);
        if (bytes > ringCapacity_[ring_]) {
            size_t cap = ringCapacity_[ring_] ? ringCapacity_[ring_] : 64 * sizeof(Instance);
            while (cap < bytes)
                cap *= 2;
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cap), nullptr, GL_DYNAMIC_DRAW);
            ringCapacity_[ring_] = cap;
        }
        if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances_.data());
    }

    void DrawBatch(const bexo::DrawBatch& batch, const ViewParams& view, const Environment& env) {
        const DrawItem& first = list_.items()[batch.first];
        bool textured = first.mainTex || first.emissionMap;
        WorldProgram& prog = programs_[fogMode_][textured ? 1 : 0];
        if (!prog.id) {
            if (prog.failed) return;
            std::string error;
            ++stats_.uploads;
            if (!prog.Init(header_, fogMode_, textured, &error)) {
                prog.failed = true;
                Debug::LogError("renderer: " + error);
                return;
            }
        }
        bool& ready = ready_[textured ? 1 : 0];
        if (!ready) {
            prog.SetFrame(view, env, shade_);
            ready = true;
            current_ = &prog;
        } else if (current_ != &prog) {
            glUseProgram(prog.id);
            current_ = &prog;
        }
        if (textured) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, TextureFor(first.emissionMap));
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, TextureFor(first.mainTex));
        }
        if (first.doubleSided)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);

        GpuMesh& g = MeshFor(*first.mesh);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffers_[ring_]);
        const size_t base = static_cast<size_t>(batch.first) * sizeof(Instance);
        const auto stride = static_cast<GLsizei>(sizeof(Instance));
        for (GLuint row = 0; row < 3; ++row)
            glVertexAttribPointer(4 + row, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(base + offsetof(Instance, rows) + row * 16));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(Instance, color)));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(Instance, emission)));
        // A frame only made ready needs the batch's state and buffers, not its triangles: one of them
        // once builds what the whole batch would.
        const GLsizei indices = onePixel_ ? std::min<GLsizei>(g.indexCount, 3) : g.indexCount;
        const auto instances = static_cast<GLsizei>(onePixel_ ? 1u : batch.count);
        glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_INT, nullptr, instances);
        ++stats_.drawCalls;
        stats_.triangles += static_cast<uint64_t>(indices / 3) * static_cast<uint64_t>(instances);
    }

    void DrawSky(const ViewParams& v, const Environment& e) {
        const float tx = v.tanHalfFovY * v.aspect, ty = v.tanHalfFovY;
        int firstRow = -1;  // the lowest band of the grid that reaches above the cut
        for (int r = 0; r <= kSkyRows; ++r) {
            float ny = -1.0f + 2.0f * static_cast<float>(r) / kSkyRows;
            for (int c = 0; c <= kSkyCols; ++c) {
                float nx = -1.0f + 2.0f * static_cast<float>(c) / kSkyCols;
                Vector3 dir = v.forward + v.right * (nx * tx) + v.up * (ny * ty);
                float up = dir.normalized().y;
                Color col = up >= 0 ? Color::Lerp(e.skyHorizon, e.skyTop, SmoothStep01(kSkyFade, up))
                                    : Color::Lerp(e.skyHorizon, e.skyBottom, SmoothStep01(kSkyCut, -up));
                col.a = 1.0f;
                skyGrid_[static_cast<size_t>(r * (kSkyCols + 1) + c)] = {nx, ny, PackColor(col)};
                if (up > -kSkyCut && firstRow < 0) firstRow = std::max(r - 1, 0);
            }
        }
        // The vignette needs every pixel the world leaves drawn by a shader of its own: then the whole
        // grid is drawn, and the depth test keeps it to those pixels.
        if (shade_.on) firstRow = 0;
        if (firstRow < 0 || firstRow >= kSkyRows) return;  // looking straight down: all of it is below
        if (!SkyReady()) return;
        glUseProgram(sky_);
        skyShade_.Set(shade_);
        current_ = nullptr;
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(skyVao_);
        glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(skyGrid_), skyGrid_.data());
        const int quads = (kSkyRows - firstRow) * kSkyCols;
        glDrawElements(
            GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT,
            reinterpret_cast<const void*>(static_cast<size_t>(firstRow * kSkyCols * 6) * sizeof(uint16_t)));
        glDepthMask(GL_TRUE);
        ++stats_.drawCalls;
    }

    // Links a program a frame needs for the first time; one that will not build is named in the log and
    // `failed` keeps it from being tried again.
    bool Link(GLuint& program, bool& failed, const char* vertex, const char* fragment) {
        std::string error;
        ++stats_.uploads;
        program = LinkGlProgram(header_, vertex, fragment, &error);
        if (!program) {
            failed = true;
            Debug::LogError("renderer: " + error);
        }
        return program != 0;
    }

    bool SkyReady() {
        if (sky_ || skyFailed_) return sky_ != 0;
        if (!Link(sky_, skyFailed_, ShadedVertex(kSkyVertex).c_str(), ShadedFragment(kSkyFragment).c_str()))
            return false;
        skyShade_.Find(sky_);
        return true;
    }

    // Built when a frame first draws it: a scene with a sky darkens its own lower bands instead, and a
    // linked program holds most of a megabyte of the driver's memory.
    bool VignetteReady() {
        if (vignette_ || vignetteFailed_) return vignette_ != 0;
        if (!Link(vignette_, vignetteFailed_, kVignetteVertex, kVignetteFragment)) return false;
        vignetteAspect_ = glGetUniformLocation(vignette_, "uAspect");
        vignetteStrength_ = glGetUniformLocation(vignette_, "uStrength");
        vignetteGrade_ = glGetUniformLocation(vignette_, "uGrade");
        return true;
    }

    void DrawVignette(const ViewParams& v) {
        if (!VignetteReady()) return;
        glUseProgram(vignette_);
        current_ = nullptr;
        glUniform2fv(vignetteAspect_, 1, shade_.shade);  // the same reach to the corners as Shade's
        glUniform1f(vignetteStrength_, v.vignette);
        glUniform3f(vignetteGrade_, v.grade.r, v.grade.g, v.grade.b);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        glBindVertexArray(skyVao_);  // any vertex array: the triangle comes from the vertex index
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        ++stats_.drawCalls;
    }

    uint32_t id_ = 0;
    std::string rendererName_;
    DrawList list_;
    RenderStats stats_;
    std::string header_;           // the shading language's version line and precision
    WorldProgram programs_[4][2];  // by fog mode (off, linear, exp, exp2), then plain / textured
    const WorldProgram* current_ = nullptr;
    int fogMode_ = 0;
    bool ready_[2] = {false, false};  // the frame's uniforms are set in the plain / textured program
    GLuint sky_ = 0, skyVao_ = 0, skyVbo_ = 0, skyIbo_ = 0, white_ = 0;
    GLuint vignette_ = 0;
    bool vignetteFailed_ = false, skyFailed_ = false;
    bool onePixel_ = false;  // this frame is only made ready (Prepare)
    GLint vignetteAspect_ = -1, vignetteStrength_ = -1, vignetteGrade_ = -1;
    ShadeUniforms skyShade_;
    ShadeParams shade_;
    std::array<SkyVertex, (kSkyRows + 1) * (kSkyCols + 1)> skyGrid_{};
    GLuint instanceBuffers_[kRing] = {};
    size_t ringCapacity_[kRing] = {};
    int ring_ = 0;
    std::vector<Instance> instances_;
    std::vector<GpuMesh> meshes_;
    std::vector<GLuint> textures_;
    std::vector<uint8_t> flipped_, scratch_;  // a picture turned the right way up; its smaller levels
    GlParticles particles_;
};

}  // namespace

std::unique_ptr<Renderer> CreateGlRenderer(std::string* error) {
    auto r = std::make_unique<GlRenderer>();
    if (!r->Init(error)) return nullptr;
    return r;
}

}  // namespace bexo
