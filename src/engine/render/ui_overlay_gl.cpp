// The interface in OpenGL: one shader that rounds, outlines and softens rectangles from their signed
// distance, fills pictures and reads glyph coverage from the font atlas; one streamed vertex buffer and
// one draw per run of quads sharing a texture, blended over the world with depth off.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/render/gl_shader.h"
#include "engine/render/gl_texture.h"
#include "engine/render/texture.h"
#include "engine/render/ui_overlay.h"
#include "engine/ui/font.h"

namespace bexo {

namespace {

// Positions are in pixels, and uScreen maps them to clip space: at a width of 800 it is 0.0025, so
// x = 400 gives 400 * 0.0025 - 1 = 0, the centre. Y is not flipped, so 0 is the bottom row. The
// locations must match the attribute pointers set up in Init.
constexpr const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec2 aHalf;
layout(location = 4) in vec4 aParams;
layout(location = 5) in vec4 aColor;
uniform vec2 uScreen;  // 2 / width, 2 / height
out vec2 vUV;
out vec2 vLocal;
// A quad's four vertices carry one size, one shape and one colour: flat, they reach each pixel as they
// are, with nothing to interpolate.
flat out vec2 vHalf;
flat out vec4 vParams;
flat out vec4 vColor;
void main() {
    vUV = aUV;
    vLocal = aLocal;
    vHalf = aHalf;
    vParams = aParams;
    vColor = aColor;
    gl_Position = vec4(aPos * uScreen - 1.0, 0.0, 1.0);
}
)";

// MODE 0: a shape; 1: a shape filled with a picture; 2: a glyph; 3: a plain rectangle. One program
// each, so that no fragment works out a distance or fetches a texel it does not use.
constexpr const char* kFragment = R"(
in vec2 vUV;
in vec2 vLocal;
flat in vec2 vHalf;
flat in vec4 vParams;  // corner radius, outline width, edge softness (pixels), mode
flat in vec4 vColor;
uniform sampler2D uTex;
out vec4 oColor;
float RoundedBox(vec2 p, vec2 extent, float r) {
    vec2 q = abs(p) - extent + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
    vec4 c = vColor;
#if MODE == 3
#elif MODE == 2
    c.a *= texture(uTex, vUV).r;
#else
    float d = RoundedBox(vLocal, vHalf, min(vParams.x, min(vHalf.x, vHalf.y)));
    if (vParams.y > 0.0) d = abs(d + vParams.y * 0.5) - vParams.y * 0.5;
    c.a *= clamp(0.5 - d / max(vParams.z, 0.001), 0.0, 1.0);
#if MODE == 1
    c *= texture(uTex, vUV);
#endif
#endif
    oColor = c;
}
)";

// Each frame's list is built once, by HidesWorld or else by Render; Render then uploads all its
// vertices at once and draws it batch by batch. Textures are made when a batch first needs them
// and kept until destruction.
class GlUiOverlay final : public UiOverlay {
public:
    // A batch's mode, cast to int, indexes programs_ and equals the MODE its shader was compiled
    // with, so UiQuadMode, the shader and this count must change together.
    static constexpr int kModes = 4;
    struct Program {
        GLuint id = 0;
        GLint screen = -1;
    };

    // On failure p.id stays 0 and the reason gets a prefix; on success the program is left in use.
    static bool Link(const std::string& defines, Program& p, std::string* error) {
        p.id = LinkGlProgram(defines, kVertex, kFragment, error);
        if (!p.id) {
            if (error) *error = "interface " + *error;
            return false;
        }
        p.screen = glGetUniformLocation(p.id, "uScreen");
        // glUniform1i writes to the program in use, so this comes first. Unit 0 matches the
        // glActiveTexture in Render. Modes 0 and 3 never sample uTex, so its location may be -1,
        // which GL ignores.
        glUseProgram(p.id);
        glUniform1i(glGetUniformLocation(p.id, "uTex"), 0);
        return true;
    }

    // Also runs after an Init that stopped partway: GL's delete calls ignore names that are still
    // 0.
    ~GlUiOverlay() override {
        for (const Tex& t : textures_)
            glDeleteTextures(1, &t.name);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
        glDeleteVertexArrays(1, &vao_);
        for (const Program& p : programs_)
            glDeleteProgram(p.id);
    }

    bool Init(std::string* error) {
        // GLSL wants #version ahead of everything else, so the MODE define is appended after this
        // header. ES fragment shaders have no default float precision, hence the extra line there.
        const std::string header =
            epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\n";
        for (int mode = 0; mode < kModes; ++mode) {
            const std::string defines = header + "#define MODE " + std::to_string(mode) + "\n";
            if (!Link(defines, programs_[mode], error)) return false;
        }
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
        // The vertex array records the attribute layout and the index buffer binding, so Render
        // only has to bind it again. Each glVertexAttribPointer captures the buffer bound to
        // GL_ARRAY_BUFFER at that moment, so vbo_ must be bound before them.
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
        // With a buffer bound, GL reads the pointer argument as a byte offset into it.
        auto at = [](size_t off) { return reinterpret_cast<const void*>(off); };
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, x)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, u)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, lx)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, hw)));
        glEnableVertexAttribArray(4);
        // Reads four consecutive floats starting at radius, so the vertex must keep them adjacent
        // and in the order the fragment shader unpacks vParams.
        glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, radius)));
        glEnableVertexAttribArray(5);
        // Four bytes normalised to 0..1: 255 reaches the shader as 1.0, 51 as 0.2.
        glVertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(UiVertex, color)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBindVertexArray(0);

        textures_.reserve(32);
        return true;
    }

    // Leaves the built list for the next Render, which then uses its own width and height only for
    // the viewport and the pixel scale.
    bool HidesWorld(const World& world, int width, int height) override {
        list_.Build(world, width, height);
        built_ = true;
        return list_.hidesWorld();
    }

    void Render(const World& world, int width, int height) override {
        if (!built_) list_.Build(world, width, height);
        // Cleared before the early return below, so that a frame with nothing to draw still makes
        // the next one build afresh.
        built_ = false;
        ++stats_.frames;
        stats_.drawCalls = 0;
        stats_.quads = static_cast<uint32_t>(list_.quadCount());
        // Leaves drawCalls at 0, and keeps a zero size from reaching the divisions below.
        if (list_.quadCount() == 0 || width <= 0 || height <= 0) return;

        Upload();
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        // Colour blends over the world; alpha stays opaque where the world was, so screenshots are too.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(vao_);
        glActiveTexture(GL_TEXTURE0);
        const float sx = 2.0f / static_cast<float>(width), sy = 2.0f / static_cast<float>(height);
        // No mode is -1, so the first batch always selects its program. Uniforms belong to a
        // program, so the scale is set again at each switch.
        int current = -1;
        // With depth testing off, list order is the stacking order: later batches cover earlier
        // ones.
        for (const UiBatch& b : list_.batches()) {
            const int mode = static_cast<int>(b.mode);
            if (mode != current) {
                current = mode;
                glUseProgram(programs_[mode].id);
                glUniform2f(programs_[mode].screen, sx, sy);
            }
            // The other two modes sample nothing, so they carry on with whatever is bound. Without
            // a font the batch must have a picture. A first use uploads the texture here, between
            // draws.
            if (b.mode == UiQuadMode::Glyph || b.mode == UiQuadMode::Picture)
                glBindTexture(GL_TEXTURE_2D, b.font ? FontTexture(*b.font) : PictureTexture(*b.picture));
            // Six 32-bit indices per quad: a batch starting at quad 10 begins 10 * 6 * 4 = 240
            // bytes into the index buffer.
            glDrawElements(
                GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                reinterpret_cast<const void*>(static_cast<size_t>(b.firstQuad) * 6 * sizeof(uint32_t)));
            ++stats_.drawCalls;
        }
        glBindVertexArray(0);
        glDisable(GL_BLEND);
        // glClear obeys the depth mask too, so leaving it off would stop a later depth clear.
        // Depth testing and culling stay disabled on return.
        glDepthMask(GL_TRUE);
    }

    const UiDrawList& lastFrame() const override { return list_; }
    const UiOverlayStats& stats() const override { return stats_; }

private:
    // Version 0 marks a texture not yet uploaded. The kind keeps a font and a picture with equal
    // serials apart.
    struct Tex {
        uint32_t kind = 0;  // 1: a font, 2: a picture
        uint32_t serial = 0, version = 0;
        GLuint name = 0;
    };

    // Copies the frame's vertices, four to a quad, into the vertex buffer, growing both buffers
    // when the quads outnumber capacity_.
    void Upload() {
        const auto& v = list_.vertices();
        const size_t quads = v.size() / 4;
        // The index buffer binding belongs to the vertex array, so this must be bound for the
        // index upload below to reach ibo_.
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        if (quads > capacity_) {
            // Doubles from 1024: 3000 quads give a capacity of 4096. Capacity never shrinks.
            size_t cap = capacity_ ? capacity_ : 1024;
            while (cap < quads)
                cap *= 2;
            capacity_ = cap;
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cap * 4 * sizeof(UiVertex)), nullptr,
                         GL_STREAM_DRAW);
            indices_.resize(cap * 6);
            // The pattern depends only on the quad's number, so the indices are rewritten only
            // when capacity grows. Quad 2 gets 8, 9, 10 and 8, 10, 11: two triangles sharing a
            // diagonal.
            for (size_t q = 0; q < cap; ++q) {
                const auto b = static_cast<uint32_t>(q * 4);
                const uint32_t quad[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
                std::copy(quad, quad + 6, indices_.begin() + static_cast<std::ptrdiff_t>(q * 6));
            }
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)),
                         indices_.data(), GL_STATIC_DRAW);
        } else {
            // Orphaned each frame so the driver never waits on the frame still drawing from it.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * 4 * sizeof(UiVertex)), nullptr,
                         GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(v.size() * sizeof(UiVertex)), v.data());
    }

    // Finds the entry or adds one with version 0, which tells the caller to upload. The pointer
    // holds only until the next call, since adding an entry may move the vector.
    Tex* Find(uint32_t kind, uint32_t serial) {
        for (Tex& t : textures_)
            if (t.kind == kind && t.serial == serial) return &t;
        textures_.push_back({kind, serial, 0, 0});
        glGenTextures(1, &textures_.back().name);
        return &textures_.back();
    }

    // Uploads once per font serial; later calls return the cached name without reading the atlas,
    // which is released after the upload.
    GLuint FontTexture(const Font& f) {
        Tex* t = Find(1, f.serial());
        if (t->version == 0) {
            t->version = 1;
            glBindTexture(GL_TEXTURE_2D, t->name);
            // Text is drawn from the smallest tier at least as big as it, never shrunk by more than
            // the step between two tiers: one bilinear level serves it. Under a software rasteriser
            // that halves the cost of a glyph's pixel against trilinear filtering over a mip chain.
            std::vector<uint8_t> scratch;  // no smaller levels
            UploadTexture(GL_R8, GL_RED, f.atlasWidth(), f.atlasHeight(), 1, f.atlas().data(), false,
                          scratch);
            f.ReleaseAtlas();  // the texture has it now
            // GL's default minifying filter expects mip levels; with only one level uploaded, the
            // texture would be incomplete without this.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        return t->name;
    }

    // Uploads again whenever the picture's version differs from the cached one. Filter and wrap
    // modes are read only then. A new entry holds 0, so a picture's version must not be 0 at its
    // first draw.
    GLuint PictureTexture(const Texture2D& p) {
        Tex* t = Find(2, p.serial());
        if (t->version != p.version()) {
            t->version = p.version();
            glBindTexture(GL_TEXTURE_2D, t->name);
            const bool point = p.filterMode == FilterMode::Point;
            std::vector<uint8_t> scratch;
            // Smaller levels are requested unless the filter is Point, matching the minifying
            // filter chosen next, which reads them.
            UploadTexture(GL_RGBA8, GL_RGBA, p.width(), p.height(), 4, p.pixels().data(), !point, scratch);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                            point ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
            const GLint wrap = p.wrapMode == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        }
        return t->name;
    }

    UiDrawList list_;
    UiOverlayStats stats_;
    bool built_ = false;  // by HidesWorld, for this frame's Render
    Program programs_[kModes];
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    // Covers both buffers: room for four vertices and six indices per quad.
    size_t capacity_ = 0;  // quads
    std::vector<uint32_t> indices_;
    std::vector<Tex> textures_;
};

}  // namespace

// When Init fails, the overlay is destroyed here, which frees the programs already linked.
std::unique_ptr<UiOverlay> CreateGlUiOverlay(std::string* error) {
    auto o = std::make_unique<GlUiOverlay>();
    if (!o->Init(error)) return nullptr;
    return o;
}

}  // namespace bexo
