/*
 * Turns the live particles of a world into instanced, camera-facing squares and draws them over
 * the finished scene. Draw collects the systems that have particles, sorts them, copies their
 * sprites into one array and notes a group for each run sharing blend and texture. The array goes
 * to the GPU in one upload, and each group with sprites becomes one instanced call reading its own
 * stretch of it. Init must come first, because it stores the shader header and sizes the sprite
 * array; the GL objects are made by Build, from inside Draw, and a failed build is remembered.
 */
#include "engine/render/gl_particles.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/log.h"
#include "engine/render/gl_texture.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/scene/transform.h"

namespace bexo {

namespace {

// One sprite is one instance; its four corners come from the vertex index, so no vertex buffer is read
// but the sprites'. The bend moves the sprite's centre as it would move a mesh's vertex there, and the
// square is laid out in view space around it, so it faces the camera wherever the bend puts it.
constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec3 iPos;
layout(location = 1) in vec4 iColor;
layout(location = 2) in float iSize;
uniform mat4 uView;
uniform mat4 uProj;
uniform vec2 uBend;  // x: sideways, y: down; see WorldBend
uniform vec2 uFog;   // linear: start and 1 / (end - start); exponential: 0 and density
uniform int uFogMode;  // 0 off, 1 linear, 2 exponential, 3 exponential squared
out vec4 vColor;
out vec2 vUV;
out float vFog;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vec4 v = uView * vec4(iPos, 1.0);
    float d = max(-v.z, 0.0);
    float z2 = v.z * v.z;
    v.x += uBend.x * z2;
    v.y -= uBend.y * z2;
    v.xy += (corner - 0.5) * iSize;
    // The square is drawn half its width nearer the camera, and smaller by as much, so that it covers
    // the same pixels but is not cut off in a straight line where it dips into the road or a wall.
    float pull = min(0.5 * iSize, 0.5 * d);
    v.xyz *= d > 0.0 ? (d - pull) / d : 1.0;
    gl_Position = uProj * v;

    // A branch on a uniform is four vertices' worth of work a sprite: one program serves every fog.
    float e = uFog.y * d;
    float fog = uFogMode == 1 ? (d - uFog.x) * uFog.y
              : uFogMode == 2 ? 1.0 - exp(-e)
              : uFogMode == 3 ? 1.0 - exp(-e * e)
                              : 0.0;
    vFog = clamp(fog, 0.0, 1.0);
    vColor = vec4(Grade(iColor.rgb), iColor.a);
    vUV = corner;
    ShadePosition(gl_Position);
}
)";

// Fog turns a blended sprite into the fog's colour and an added one into nothing (black added), so a
// far glow fades out instead of lighting the fog up.
constexpr const char* kParticleFragment = R"(
in vec4 vColor;
in vec2 vUV;
in float vFog;
out vec4 oColor;
uniform sampler2D uTex;
uniform vec3 uFogColor;  // graded already
void main() {
    vec4 c = vColor * texture(uTex, vUV);
    oColor = vec4(Shade(mix(c.rgb, uFogColor, vFog)), c.a);
}
)";

// Draw hands these offsets to GL and copies the array byte for byte: three floats of position end
// at 12, four of colour end at 28, and the size fills the 32.
static_assert(sizeof(ParticleSprite) == 32 && offsetof(ParticleSprite, position) == 0 &&
                  offsetof(ParticleSprite, color) == 12 && offsetof(ParticleSprite, size) == 28,
              "the sprites are the instance data as they are");

// The spot a particle without a texture is drawn as: white, opaque in the middle, fading smoothly to
// nothing at the edge of the square's inscribed circle.
constexpr int kSpotSize = 32;

// The colour is white throughout and only alpha carries the shape, so a sprite's own colour tints
// it unchanged. The caller owns the returned texture, which is left bound.
GLuint MakeSpot() {
    std::vector<uint8_t> px(kSpotSize * kSpotSize * 4), scratch;
    for (int y = 0; y < kSpotSize; ++y)
        for (int x = 0; x < kSpotSize; ++x) {
            // Measured at the pixel's centre, so the spot is symmetrical: x = 0 gives -0.96875 and
            // x = 31 gives +0.96875.
            const float dx = (static_cast<float>(x) + 0.5f) / kSpotSize * 2.0f - 1.0f;
            const float dy = (static_cast<float>(y) + 0.5f) / kSpotSize * 2.0f - 1.0f;
            const float r2 = dx * dx + dy * dy;
            const float k = r2 >= 1.0f ? 0.0f : (1.0f - r2) * (1.0f - r2);
            uint8_t* p = &px[static_cast<size_t>(y * kSpotSize + x) * 4];
            p[0] = p[1] = p[2] = 255;
            // The factor 1.6 widens the opaque middle: k reaches 0.625 at a radius of about 0.46,
            // and everything inside that is clamped to 255.
            p[3] = static_cast<uint8_t>(std::lround(255.0f * std::min(1.0f, k * 1.6f)));
        }
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    UploadTexture(GL_RGBA8, GL_RGBA, kSpotSize, kSpotSize, 4, px.data(), true, scratch);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

}  // namespace

// GL ignores the name 0 in these calls, so a pass that never built anything can be destroyed too.
// The context must still be current.
GlParticles::~GlParticles() {
    glDeleteProgram(program_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteTextures(1, &spot_);
    glDeleteBuffers(kRing, buffers_);
}

void GlParticles::Init(const std::string& header) {
    header_ = header;
    // Sized for the game's effects, so that a running game never grows them.
    keys_.reserve(64);
    groups_.reserve(64);
    // Resized rather than reserved, since GetSprites writes straight into the elements.
    sprites_.resize(2048);
}

// Tries only once: after a failure each later call returns false at once, so the error is logged a
// single time and not every frame.
bool GlParticles::Build(RenderStats& stats) {
    if (program_) return true;
    if (failed_) return false;
    ++stats.uploads;
    std::string error;
    program_ = LinkGlProgram(header_, ShadedVertex(kParticleVertex).c_str(),
                             ShadedFragment(kParticleFragment).c_str(), &error);
    if (!program_) {
        failed_ = true;
        Debug::LogError("renderer: particles: " + error);
        return false;
    }
    shade_.Find(program_);
    view_ = glGetUniformLocation(program_, "uView");
    proj_ = glGetUniformLocation(program_, "uProj");
    bend_ = glGetUniformLocation(program_, "uBend");
    fog_ = glGetUniformLocation(program_, "uFog");
    fogMode_ = glGetUniformLocation(program_, "uFogMode");
    fogColor_ = glGetUniformLocation(program_, "uFogColor");
    // glUniform1i acts on the program in use, so this has to come first. Unit 0 is the one Draw
    // binds its textures to.
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "uTex"), 0);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(kRing, buffers_);
    glBindVertexArray(vao_);
    for (GLuint a = 0; a < 3; ++a) {
        glEnableVertexAttribArray(a);
        // A divisor of 1 advances the attribute once per sprite instead of once per corner. The
        // pointers themselves are set in Draw, as buffer and offset change there.
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    spot_ = MakeSpot();
    return true;
}

void GlParticles::Draw(const RenderWorld& world, const ViewParams& v, const Environment& e,
                       const ShadeParams& shade, GlTextureSource& textures, RenderStats& stats) {
    const std::vector<ParticleSystem*>& systems = world.particles();
    if (systems.empty() || !Build(stats)) return;

    // The systems with something to show, in the order they are drawn.
    keys_.clear();
    size_t total = 0;
    for (const ParticleSystem* ps : systems) {
        const int n = ps->particleCount();
        if (n <= 0) continue;
        total += static_cast<size_t>(n);
        // One depth, the system's position along the view direction, stands for all of its
        // particles.
        keys_.push_back({ps->renderer.blend, ps->renderer.texture.get(),
                         Vector3::Dot(ps->transform()->position() - v.position, v.forward), ps});
    }
    if (keys_.empty()) return;
    // Texture goes before depth to keep the groups few, so far-to-near order holds only within one
    // texture. std::less is used because a plain < between unrelated pointers has no guaranteed
    // order.
    std::sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) {
        if (a.blend != b.blend) return a.blend < b.blend;
        if (a.texture != b.texture) return std::less<const Texture2D*>()(a.texture, b.texture);
        return a.depth > b.depth;
    });

    // Grows at least twofold: from 2048, a need of 2100 gives 4096 and a need of 5000 gives 5000.
    if (sprites_.size() < total) sprites_.resize(std::max(total, sprites_.size() * 2));
    groups_.clear();
    used_ = 0;
    for (const Key& k : keys_) {
        // The count returned, not the one asked for, moves used_ on, so the sprites stay packed
        // without gaps.
        const int n = k.system->GetSprites(&sprites_[used_], k.system->particleCount());
        // Sorting has put equal blend and texture side by side, so comparing with the last group
        // is enough.
        if (groups_.empty() || groups_.back().blend != k.blend || groups_.back().texture != k.texture)
            groups_.push_back({static_cast<uint32_t>(used_), 0, k.blend, k.texture});
        groups_.back().count += static_cast<uint32_t>(n);
        used_ += static_cast<size_t>(n);
    }

    // Taking the buffers in turn avoids writing to the one the GPU may still be reading for the
    // previous frame.
    ring_ = (ring_ + 1) % kRing;
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[ring_]);
    const size_t bytes = used_ * sizeof(ParticleSprite);
    if (bytes > capacity_[ring_]) {
        // The first allocation matches the whole sprite array, 65536 bytes for 2048 sprites; later
        // ones double until the frame fits.
        size_t cap = capacity_[ring_] ? capacity_[ring_] : sprites_.size() * sizeof(ParticleSprite);
        while (cap < bytes)
            cap *= 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cap), nullptr, GL_DYNAMIC_DRAW);
        capacity_[ring_] = cap;
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), sprites_.data());

    glUseProgram(program_);
    shade_.Set(shade);
    glUniformMatrix4fv(view_, 1, GL_FALSE, v.view.m);
    glUniformMatrix4fv(proj_, 1, GL_FALSE, v.projection.m);
    glUniform2f(bend_, e.bendSide, e.bendDown);
    // These numbers must agree with the cases of uFogMode in the vertex shader.
    const int fogMode = !e.fog                              ? 0
                        : e.fogMode == FogMode::Linear      ? 1
                        : e.fogMode == FogMode::Exponential ? 2
                                                            : 3;
    glUniform1i(fogMode_, fogMode);
    // Sending the reciprocal spares the shader a division: start 20 and end 100 give 0.0125, so a
    // sprite at distance 60 is half fogged.
    if (e.fog && e.fogMode == FogMode::Linear)
        glUniform2f(fog_, e.fogStart, 1.0f / (e.fogEnd - e.fogStart));
    else
        glUniform2f(fog_, 0.0f, e.fogDensity);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // With depth writes on, the transparent corners of one square would hide the squares drawn
    // behind it later.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    const auto stride = static_cast<GLsizei>(sizeof(ParticleSprite));
    for (const Group& g : groups_) {
        // A group stays empty if GetSprites returned nothing for its systems.
        if (g.count == 0) continue;
        if (g.blend == ParticleSystemBlend::Additive) {
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            glUniform3f(fogColor_, 0.0f, 0.0f, 0.0f);
        } else {
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            SetGradedColor(fogColor_, shade, e.fogColor.r, e.fogColor.g, e.fogColor.b);
        }
        // The null check belongs here: the renderer's TextureFor answers null with a plain white
        // pixel, which would show as a solid square.
        glBindTexture(GL_TEXTURE_2D, g.texture ? textures.TextureFor(g.texture) : spot_);
        // The group's start goes into the pointers because GL 3.3 and ES 3.0 have no draw call
        // with a base instance. A group starting at sprite 100 reads positions from byte 3200 and
        // colours from 3212. The pointers refer to the ring buffer, which is still bound.
        const size_t base = static_cast<size_t>(g.first) * sizeof(ParticleSprite);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(ParticleSprite, position)));
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(ParticleSprite, color)));
        glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(ParticleSprite, size)));
        // Vertex indices 0 to 3 become the corners (0,0), (1,0), (0,1) and (1,1), a strip of two
        // triangles.
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(g.count));
        ++stats.drawCalls;
        stats.triangles += 2u * g.count;
        stats.particles += g.count;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    // glClear obeys the depth mask, so leaving it off could keep a later depth clear from working.
    glDepthMask(GL_TRUE);
}

}  // namespace bexo
