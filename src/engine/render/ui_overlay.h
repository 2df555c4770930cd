// The interface drawn over the world: after the 3D frame, every canvas of the world with transparency.
// An OpenGL backend for the window and a null one for headless runs that still lays the interface out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/ui_draw_list.h"

namespace bexo {

class World;

struct UiOverlayStats {
    uint64_t frames = 0;
    uint32_t drawCalls = 0;  // last frame
    uint32_t quads = 0;
};

class UiOverlay {
public:
    virtual ~UiOverlay() = default;
    /// Draws the canvases of `world` over the frame buffer's width x height pixels.
    virtual void Render(const World& world, int width, int height) = 0;
    /// Works the frame's interface out ahead of Render, which then draws that one, and says whether it
    /// covers the whole screen with an opaque panel: the world behind it need not be drawn.
    virtual bool HidesWorld(const World& world, int width, int height) = 0;
    /// The frame last worked out.
    virtual const UiDrawList& lastFrame() const = 0;
    virtual const UiOverlayStats& stats() const = 0;
};

std::unique_ptr<UiOverlay> CreateNullUiOverlay();

/// Needs the window's GL context current, and must be destroyed while it still is. Null when its
/// shader cannot be built, with a one-line reason in `error`.
std::unique_ptr<UiOverlay> CreateGlUiOverlay(std::string* error);

}  // namespace bexo
