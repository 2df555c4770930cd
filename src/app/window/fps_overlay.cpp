/*
 * Draws a small line of frame-rate text over the finished frame, on a dark box. Init rasterises
 * the few characters the text can use into one texture strip, then builds the shader and a vertex
 * buffer big enough for the longest line. After that Frame only gathers times and, about every
 * half second, rewrites text_ and sets dirty_; the next Draw then has Layout turn the text into
 * quads first. A non-zero program_ marks an Init that got through, and Draw does nothing without
 * it.
 */
#include "app/window/fps_overlay.h"

#include <epoxy/gl.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/render/gl_shader.h"
#include "engine/storage/data_folder.h"
#include "engine/ui/font.h"

namespace bexo {

const char* const FpsOverlay::kFontPaths[2] = {BEXO_ASSET_DIR "/fonts/DejaVuSans-Bold.ttf",
                                               "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};

namespace {
// Positions come in as pixels from the top left corner and uScale is 2 / size: at 1200 wide, x = 6
// becomes 6 * 2 / 1200 - 1 = -0.99. y is flipped because clip space points up. Neither shader has
// a #version line, since Init puts the one for the current context in front.
constexpr const char* kVertex = R"(
layout(location = 0) in vec4 aPosUV;
uniform vec2 uScale;
out vec2 vUV;
void main() {
    vUV = aPosUV.zw;
    gl_Position = vec4(aPosUV.x * uScale.x - 1.0, 1.0 - aPosUV.y * uScale.y, 0.0, 1.0);
}
)";
constexpr const char* kFragment = R"(
in vec2 vUV;
uniform sampler2D uTex;
uniform vec4 uColor;  // alpha below 0: a solid box of that colour with alpha -a
out vec4 oColor;
void main() {
    float a = uColor.a < 0.0 ? -uColor.a : uColor.a * texture(uTex, vUV).a;
    oColor = vec4(uColor.rgb, a);
}
)";
}  // namespace

// Needs the GL context still current if Init got as far as the texture. After a failure at the
// font all handles are 0 and no GL call is made.
FpsOverlay::~FpsOverlay() {
    if (tex_) glDeleteTextures(1, &tex_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

bool FpsOverlay::Init(int pixelHeight, std::string* error) {
    std::optional<std::string> bytes;
    for (const char* path : kFontPaths) {
        std::string why;
        bytes = ReadFile(path, &why);
        if (bytes && IsWholeFontFile(*bytes)) break;
        // A file that was read but rejected must not stay here, or the check after the loop would
        // take it for a font.
        bytes.reset();
    }
    stbtt_fontinfo font;
    // stb_truetype keeps this pointer and does not copy the data, so bytes has to outlive the last
    // glyph made below.
    const auto* data = bytes ? reinterpret_cast<const unsigned char*>(bytes->data()) : nullptr;
    if (!data || !stbtt_InitFont(&font, data, stbtt_GetFontOffsetForIndex(data, 0))) {
        if (error)
            *error = std::string("no font for the frame-rate read-out (tried ") + kFontPaths[0] + " and " +
                     kFontPaths[1] + "); running without it";
        return false;
    }
    // The glyphs side by side, each its advance rounded to whole pixels, on one baseline; white, with the
    // coverage as alpha.
    const float scale = stbtt_ScaleForMappingEmToPixels(&font, static_cast<float>(pixelHeight));
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &lineGap);
    const int baseline = static_cast<int>(std::ceil(static_cast<float>(ascent) * scale));
    // Descent is negative below the baseline, hence the minus sign: a scaled ascent of 14.8 and
    // descent of -3.8 give baseline 15 and height 19.
    atlasH_ = baseline + static_cast<int>(std::ceil(static_cast<float>(-descent) * scale));
    float pen = 0;
    for (size_t i = 0; i < std::strlen(kGlyphs); ++i) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font, kGlyphs[i], &advance, &bearing);
        glyphX_[i] = pen;
        // Whole-pixel widths keep strip cells and screen quads on whole pixels, so the nearest
        // filter maps one texel to one pixel.
        glyphW_[i] = std::round(static_cast<float>(advance) * scale);
        pen += glyphW_[i];
    }
    atlasW_ = static_cast<int>(pen);
    if (atlasW_ <= 0 || atlasH_ <= 0) {
        if (error) *error = "text off: the read-out's font has no size";
        return false;
    }
    std::vector<uint32_t> rgba(static_cast<size_t>(atlasW_) * static_cast<size_t>(atlasH_), 0x00ffffffu);
    std::vector<uint8_t> glyph;
    for (size_t i = 0; i < std::strlen(kGlyphs); ++i) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetCodepointBitmapBox(&font, kGlyphs[i], scale, scale, &x0, &y0, &x1, &y1);
        const int w = x1 - x0, h = y1 - y0;
        // The space has no bitmap: its cell stays transparent but keeps its advance.
        if (w <= 0 || h <= 0) continue;
        glyph.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        stbtt_MakeCodepointBitmap(&font, glyph.data(), w, h, w, scale, scale, kGlyphs[i]);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // x0 and y0 count from the pen and the baseline, with y0 negative above it:
                // baseline 15 and y0 = -11 start at row 4.
                const int ax = static_cast<int>(glyphX_[i]) + x0 + x, ay = baseline + y0 + y;
                if (ax < 0 || ax >= atlasW_ || ay < 0 || ay >= atlasH_) continue;
                uint32_t& p =
                    rgba[static_cast<size_t>(ay) * static_cast<size_t>(atlasW_) + static_cast<size_t>(ax)];
                // A glyph may reach into its neighbour's cell; taking the larger coverage keeps
                // either from wiping out the other.
                const uint32_t a = std::max(p >> 24, uint32_t{glyph[static_cast<size_t>(y * w + x)]});
                p = (a << 24) | 0x00ffffffu;  // bytes R, G, B, A in memory
            }
    }

    glGenTextures(1, &tex_);
    glBindTexture(GL_TEXTURE_2D, tex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlasW_, atlasH_, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    std::string header =
        epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\n";
    program_ = LinkGlProgram(header, kVertex, kFragment, nullptr);
    if (!program_) {
        if (error) *error = "text off: its shader does not build";
        return false;
    }
    posLoc_ = glGetUniformLocation(program_, "uScale");
    colorLoc_ = glGetUniformLocation(program_, "uColor");
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "uTex"), 0);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(verts_), nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    // The vertex array remembers this layout and its buffer, so Draw has to bind only vao_.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glBindVertexArray(0);
    std::snprintf(text_, sizeof(text_), "-- fps");
    return true;
}

void FpsOverlay::Frame(double seconds) {
    acc_ += seconds;
    worst_ = std::max(worst_, seconds);
    ++frames_;
    if (acc_ < 0.5) return;
    // For example, 30 frames adding up to 0.5 s, the slowest 20 ms, read "60 fps 16.7/20.0 ms":
    // rate, mean and worst.
    std::snprintf(text_, sizeof(text_), "%.0f fps %.1f/%.1f ms", frames_ / acc_, acc_ * 1000.0 / frames_,
                  worst_ * 1000.0);
    acc_ = worst_ = 0.0;
    frames_ = 0;
    dirty_ = true;
}

// The box must be drawn under the text, so it owns the first six vertices, but its right edge is
// known only once the text is laid out, so it is filled in last. With six glyphs 11 wide and a
// strip 19 high, x runs from 10 to 76 and the box spans 6 to 80 across and 6 to 33 down.
void FpsOverlay::Layout() {
    const float margin = 6.0f, pad = 4.0f;
    float x = margin + pad, y = margin + pad, h = static_cast<float>(atlasH_);
    int n = 6;  // the box goes first
    float* v = verts_ + n * 4;
    const char* glyphs = kGlyphs;
    for (const char* c = text_; *c && n + 6 <= (kMaxChars + 1) * 6; ++c) {
        const char* at = std::strchr(glyphs, *c);
        // A character that is not in the strip is left out and takes no width.
        if (!at) continue;
        auto i = static_cast<size_t>(at - glyphs);
        float w = glyphW_[i];
        float u0 = glyphX_[i] / static_cast<float>(atlasW_),
              u1 = (glyphX_[i] + w) / static_cast<float>(atlasW_);
        const float quad[6][4] = {{x, y, u0, 0}, {x, y + h, u0, 1},     {x + w, y + h, u1, 1},
                                  {x, y, u0, 0}, {x + w, y + h, u1, 1}, {x + w, y, u1, 0}};
        std::memcpy(v, quad, sizeof(quad));
        v += 24;
        n += 6;
        x += w;
    }
    const float x0 = margin, y0 = margin, x1 = x + pad, y1 = y + h + pad;
    const float box[6][4] = {{x0, y0, 0, 0}, {x0, y1, 0, 0}, {x1, y1, 0, 0},
                             {x0, y0, 0, 0}, {x1, y1, 0, 0}, {x1, y0, 0, 0}};
    std::memcpy(verts_, box, sizeof(box));
    vertCount_ = n;
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(static_cast<size_t>(n) * 4 * sizeof(float)),
                    verts_);
    dirty_ = false;
}

void FpsOverlay::Draw(int width, int height) {
    if (!program_ || width <= 0 || height <= 0) return;
    if (dirty_) Layout();
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(posLoc_, 2.0f / static_cast<float>(width), 2.0f / static_cast<float>(height));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex_);
    glBindVertexArray(vao_);
    // The negative alpha picks the shader's solid branch, giving black at 0.55 opacity.
    glUniform4f(colorLoc_, 0.0f, 0.0f, 0.0f, -0.55f);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glUniform4f(colorLoc_, 1.0f, 1.0f, 0.8f, 1.0f);
    glDrawArrays(GL_TRIANGLES, 6, vertCount_ - 6);
    glBindVertexArray(0);
    // Depth test and culling stay off and the viewport stays changed, so whatever draws next must
    // set its own.
    glDisable(GL_BLEND);
}

}  // namespace bexo
