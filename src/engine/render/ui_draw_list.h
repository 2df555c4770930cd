// One frame of the interface, worked out without touching any graphics API: the canvases laid out, and
// every panel, picture, glyph, focus ring and caret as a quad in drawing order, in runs that share a
// texture. Quads carry what the fragment stage needs to round, outline and soften a rectangle.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tree.h"

namespace bexo {

class Font;
class Texture2D;
class Text;
class Image;

/// How a quad is filled.
enum class UiQuadMode : uint8_t {
    Shape = 0,    // a (rounded, outlined, softened) rectangle of colour
    Picture = 1,  // the same shape filled with a texture
    Glyph = 2,    // coverage from the font atlas
    Flat = 3,     // a plain rectangle: its colour and nothing to work out (the dim behind a screen)
};

struct UiVertex {
    float x, y;    // pixels from the bottom left
    float u, v;    // texture coordinates, v from the top row
    float lx, ly;  // from the shape's centre, pixels
    float hw, hh;  // the shape's half size, pixels
    float radius, border, soft, mode;
    uint32_t color;  // RGBA8, straight alpha
};

/// A run of quads of one mode drawn with one texture (or none). Modes get runs of their own so that a
/// software rasteriser never pays for a texture fetch on a plain panel.
struct UiBatch {
    uint32_t firstQuad = 0, quadCount = 0;
    UiQuadMode mode = UiQuadMode::Shape;
    const Font* font = nullptr;          // the atlas sampled by its glyphs
    const Texture2D* picture = nullptr;  // the texture sampled by its pictures
};

class UiDrawList {
public:
    UiDrawList();
    /// Lays out and works out every enabled canvas of `world` for a screen of width x height pixels.
    void Build(const World& world, int width, int height);

    /// Four per quad: lower left, lower right, upper right, upper left.
    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<UiBatch>& batches() const { return batches_; }
    size_t quadCount() const { return vertices_.size() / 4; }
    const UiTree& tree() const { return tree_; }

    struct Counts {
        uint32_t shapes = 0, pictures = 0, glyphs = 0;
    };
    const Counts& counts() const { return counts_; }
    /// A plain opaque panel covers the whole screen: nothing drawn before the interface shows through.
    bool hidesWorld() const { return hidesWorld_; }
    /// Where a label's glyphs were put (the union of their quads, in pixels); empty when it drew none.
    Rect InkOf(const Text* t) const;

private:
    void AddImage(const UiNode& n, const Image& img, float alpha);
    void AddText(const UiNode& n, const Text& t, float alpha, bool caret);
    void AddShape(const Rect& r, Color c, float radius, float border, float soft, const Texture2D* picture);
    void AddGlyphQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                      uint32_t color, const Font* font);
    void Batch(UiQuadMode mode, const Font* font, const Texture2D* picture);

    UiTree tree_;
    std::vector<UiVertex> vertices_;
    std::vector<UiBatch> batches_;
    struct Ink {
        const Text* text;
        Rect rect;
    };
    std::vector<Ink> ink_;
    Counts counts_;
    int width_ = 0, height_ = 0;
    bool hidesWorld_ = false;
};

}  // namespace bexo
