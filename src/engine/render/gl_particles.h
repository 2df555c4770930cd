// The OpenGL backend's particle pass: every live particle of every enabled particle system drawn as a
// square facing the camera, with the world's fog, bend and vignette, one instanced draw per texture and
// blend. Needs a current GL context.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/particles.h"
#include "engine/render/draw_list.h"
#include "engine/render/gl_shader.h"

namespace bexo {

class RenderWorld;
class Texture2D;
struct RenderStats;

/// Gives the pass the GL texture of a picture, uploading it when it is new or has changed.
class GlTextureSource {
public:
    virtual GLuint TextureFor(const Texture2D* t) = 0;

protected:
    ~GlTextureSource() = default;
};

class GlParticles {
public:
    GlParticles() = default;
    GlParticles(const GlParticles&) = delete;
    GlParticles& operator=(const GlParticles&) = delete;
    ~GlParticles();

    /// `header`: the shading language's version line and precision. The program is built by the first
    /// frame that has a particle system in its world.
    void Init(const std::string& header);

    /// Draws the particles of `world` over what is in the framebuffer, depth-tested against it without
    /// writing depth. Leaves blending off, depth writes on and no vertex array bound. Adds its draw
    /// calls, triangles and uploads to `stats`.
    void Draw(const RenderWorld& world, const ViewParams& v, const Environment& e, const ShadeParams& shade,
              GlTextureSource& textures, RenderStats& stats);

private:
    // A system to draw this frame. They are drawn the alpha-blended before the added, then by texture,
    // the farthest first among those.
    struct Key {
        ParticleSystemBlend blend;
        const Texture2D* texture;
        float depth;
        const ParticleSystem* system;
    };
    // A run of sprites drawn with one call.
    struct Group {
        uint32_t first, count;
        ParticleSystemBlend blend;
        const Texture2D* texture;
    };
    bool Build(RenderStats& stats);

    static constexpr int kRing = 3;
    std::string header_;
    GLuint program_ = 0, vao_ = 0, spot_ = 0;
    bool failed_ = false;  // would not build: particles are left out
    GLint view_ = -1, proj_ = -1, bend_ = -1, fog_ = -1, fogMode_ = -1, fogColor_ = -1;
    ShadeUniforms shade_;
    GLuint buffers_[kRing] = {};
    size_t capacity_[kRing] = {};
    int ring_ = 0;
    std::vector<Key> keys_;
    std::vector<Group> groups_;
    std::vector<ParticleSprite> sprites_;  // as long as the most a frame has needed; `used_` of it this one
    size_t used_ = 0;
};

}  // namespace bexo
