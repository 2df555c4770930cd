// The renderer behind an interface: an OpenGL 3.3 core (or ES 3.0) backend for the window, and a null
// backend for headless runs that works out the same frame without drawing it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/draw_list.h"

namespace bexo {

class World;

struct RenderStats {
    uint64_t frames = 0;
    uint32_t drawCalls = 0;  // last frame
    uint32_t items = 0;
    uint32_t culled = 0;
    uint64_t triangles = 0;
    uint32_t uploads = 0;    // last frame: meshes, textures and shader programs sent to the GPU
    uint32_t particles = 0;  // last frame: particles drawn
};

class Renderer {
public:
    virtual ~Renderer() = default;
    /// Draws `world` as its main camera sees it into a viewport of width x height pixels.
    virtual void Render(const World& world, int width, int height) = 0;
    /// For a frame the interface hides: everything Render would draw is made ready (meshes, textures,
    /// shaders), each batch drawn as one triangle into a single pixel, so the frame that shows the world
    /// again costs no more than any other.
    virtual void Prepare(const World& world, int width, int height) = 0;
    virtual const RenderStats& stats() const = 0;
    /// The frame last worked out.
    virtual const DrawList& lastFrame() const = 0;
    virtual const char* name() const = 0;
};

std::unique_ptr<Renderer> CreateNullRenderer();

/// Needs a current OpenGL 3.3 core or ES 3.0 context (the window's), and must be destroyed while it
/// is still current. Nothing when shaders cannot be built, with a one-line reason in `error`.
std::unique_ptr<Renderer> CreateGlRenderer(std::string* error);

}  // namespace bexo
