#include "app/window/fps_overlay.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/render/gl_shader.h"

namespace bexo {

const char* const FpsOverlay::kFontPaths[2] = {BEXO_ASSET_DIR "/fonts/DejaVuSans-Bold.ttf",
                                               "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};

namespace {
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

struct FontCloser {
    TTF_Font* f;
    ~FontCloser() {
        if (f) TTF_CloseFont(f);
    }
};
}  // namespace

FpsOverlay::~FpsOverlay() {
    if (tex_) glDeleteTextures(1, &tex_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
    if (ttfStarted_) TTF_Quit();
}

bool FpsOverlay::Init(int pixelHeight, std::string* error) {
    if (TTF_Init() != 0) {
        if (error) *error = std::string("text off: ") + TTF_GetError();
        return false;
    }
    ttfStarted_ = true;
    FontCloser font{nullptr};
    for (const char* path : kFontPaths) {
        font.f = TTF_OpenFont(path, pixelHeight);
        if (font.f) break;
    }
    if (!font.f) {
        if (error)
            *error = std::string("no font for the frame-rate read-out (tried ") + kFontPaths[0] + " and " +
                     kFontPaths[1] + "); running without it";
        return false;
    }
    TTF_SetFontKerning(font.f, 0);  // glyphs are laid out one by one from their advances
    SDL_Surface* strip = TTF_RenderUTF8_Blended(font.f, kGlyphs, SDL_Color{255, 255, 255, 255});
    if (!strip) {
        if (error) *error = std::string("text off: ") + TTF_GetError();
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(strip, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(strip);
    if (!rgba) {
        if (error) *error = std::string("text off: ") + SDL_GetError();
        return false;
    }
    atlasW_ = rgba->w;
    atlasH_ = rgba->h;
    float pen = 0;
    for (size_t i = 0; i < std::strlen(kGlyphs); ++i) {
        int minx, maxx, miny, maxy, advance = 0;
        TTF_GlyphMetrics(font.f, static_cast<Uint16>(kGlyphs[i]), &minx, &maxx, &miny, &maxy, &advance);
        glyphX_[i] = pen;
        glyphW_[i] = static_cast<float>(advance);
        pen += static_cast<float>(advance);
    }

    glGenTextures(1, &tex_);
    glBindTexture(GL_TEXTURE_2D, tex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    SDL_FreeSurface(rgba);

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
    std::snprintf(text_, sizeof(text_), "%.0f fps %.1f/%.1f ms", frames_ / acc_, acc_ * 1000.0 / frames_,
                  worst_ * 1000.0);
    acc_ = worst_ = 0.0;
    frames_ = 0;
    dirty_ = true;
}

void FpsOverlay::Layout() {
    const float margin = 6.0f, pad = 4.0f;
    float x = margin + pad, y = margin + pad, h = static_cast<float>(atlasH_);
    int n = 6;  // the box goes first
    float* v = verts_ + n * 4;
    const char* glyphs = kGlyphs;
    for (const char* c = text_; *c && n + 6 <= (kMaxChars + 1) * 6; ++c) {
        const char* at = std::strchr(glyphs, *c);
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
    glUniform4f(colorLoc_, 0.0f, 0.0f, 0.0f, -0.55f);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glUniform4f(colorLoc_, 1.0f, 1.0f, 0.8f, 1.0f);
    glDrawArrays(GL_TRIANGLES, 6, vertCount_ - 6);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace bexo
