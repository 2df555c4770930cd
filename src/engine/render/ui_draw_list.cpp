/*
 * Turns the laid-out interface tree into quads, four vertices each, grouped in runs that share a
 * mode and a texture. Build resets the frame, lays out the tree and walks its nodes in order,
 * sending images and texts to their own methods and adding the focus ring last so it lies on top.
 * Panels, shadows, carets and the ring all end in AddShape, letters in AddGlyphQuad, and both call
 * Batch before pushing their vertices. Nothing is sorted, so the order of the calls is the drawing
 * order.
 */
#include "engine/render/ui_draw_list.h"

#include <cmath>

#include "engine/scene/scene.h"
#include "engine/ui/event_system.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"

namespace bexo {

namespace {

// Red lands in the lowest byte and alpha in the highest: (1, 0.5, 0, 1) gives 255, 128, 0, 255 and
// so 0xFF0080FF. Values outside 0 to 1 are clamped first, so no channel spills into its neighbour.
uint32_t Pack(Color c) {
    auto b = [](float v) { return static_cast<uint32_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

Color Mul(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

constexpr int kMaxLines = 64;
// The ring round the selected element while the keys drive the interface, in canvas units.
constexpr float kRingGap = 5.0f, kRingWidth = 3.0f;
const Color kRingColor(1.0f, 1.0f, 1.0f, 0.95f);

}  // namespace

UiDrawList::UiDrawList() {
    vertices_.reserve(4 * 4096);
    batches_.reserve(64);
    ink_.reserve(128);
}

void UiDrawList::Build(const World& world, int width, int height) {
    // Clearing keeps the capacity, so later frames reuse the memory. The counts and hidesWorld_
    // are built up by the AddShape calls and must start afresh, and width_ and height_ must be set
    // before the first of those calls.
    vertices_.clear();
    batches_.clear();
    ink_.clear();
    counts_ = {};
    width_ = width, height_ = height;
    hidesWorld_ = false;
    tree_.Build(world, width, height);

    const EventSystem* es = EventSystem::Of(world);
    Selectable* selected = es ? es->currentSelected() : nullptr;
    const auto* editing = dynamic_cast<const InputField*>(selected);
    // A selected input field without focus counts as any other element: it gets the ring, not the
    // caret.
    if (editing && !editing->isFocused()) editing = nullptr;
    const Text* caretIn = editing ? editing->textComponent.get() : nullptr;
    // The caret blinks on real time, so it still blinks while the game is paused.
    const bool caretOn = std::fmod(NsToSeconds(world.clock.unscaledNs), 1.0) < 0.6;

    for (const UiNode& n : tree_.nodes()) {
        // The tint is set before this node's own graphic is drawn, and before the skip below, so a
        // faded-out element keeps its tint up to date too.
        if (Selectable* s = n.selectable)
            if (Graphic* g = s->targetGraphic.get()) g->SetStateTint(s->StateColor());
        if (!n.graphic || n.alpha <= 0.0f) continue;
        if (const auto* img = dynamic_cast<const Image*>(n.graphic))
            AddImage(n, *img, n.alpha);
        else if (const auto* txt = dynamic_cast<const Text*>(n.graphic))
            AddText(n, *txt, n.alpha, caretOn && txt == caretIn);
    }

    // A non-null selected implies a non-null es. A field being edited shows its caret instead of
    // the ring.
    if (selected && es->navigatingByKeys() && !editing) {
        int i = tree_.NodeOf(selected);
        if (i >= 0) {
            const UiNode& n = tree_.nodes()[static_cast<size_t>(i)];
            const float u = std::min(n.unit.x, n.unit.y);
            float radius = 0.0f;
            if (const auto* img = dynamic_cast<const Image*>(selected->targetGraphic.get()))
                radius = img->cornerRadius * u;
            const float gap = kRingGap * u;
            Rect r = selected->screenRect();
            r = {r.x - gap, r.y - gap, r.width + 2 * gap, r.height + 2 * gap};
            Color c = kRingColor;
            c.a *= n.alpha;
            // Growing the radius by the gap keeps the ring parallel to the rounded corner: at a
            // scale of 2 a corner of 12 pixels gets a ring of radius 22, 10 pixels out. Square
            // corners stay square.
            AddShape(r, c, radius > 0 ? radius + gap : 0.0f, kRingWidth * u, 1.0f, nullptr);
        }
    }
}

Rect UiDrawList::InkOf(const Text* t) const {
    for (const Ink& k : ink_)
        if (k.text == t) return k.rect;
    return {};
}

void UiDrawList::Batch(UiQuadMode mode, const Font* font, const Texture2D* picture) {
    // Only the last run is compared, so the sequence A, B, A makes three runs and overlapping
    // quads keep their order.
    if (batches_.empty() || batches_.back().mode != mode || batches_.back().font != font ||
        batches_.back().picture != picture) {
        UiBatch b;
        // Counted before the new quad's vertices are pushed: with 8 vertices stored the run starts
        // at quad 2. Calling Batch after the push would start it one quad late.
        b.firstQuad = static_cast<uint32_t>(vertices_.size() / 4);
        b.mode = mode;
        b.font = font;
        b.picture = picture;
        batches_.push_back(b);
    }
    ++batches_.back().quadCount;
}

void UiDrawList::AddShape(const Rect& r, Color c, float radius, float border, float soft,
                          const Texture2D* picture) {
    if (c.a <= 0.002f || r.width <= 0.0f || r.height <= 0.0f) return;
    const bool flat = !picture && radius <= 0.0f && border <= 0.0f && soft <= 1.0f;
    // The quad reaches past the shape far enough for its soft edge; a plain one is its own rectangle.
    const float pad = flat ? 0.0f : soft * 0.5f + 1.0f;
    // A rounded panel with soft 1 grows by 1.5 pixels on each side, a shadow with soft 20 by 11.
    const float x0 = r.x - pad, y0 = r.y - pad, x1 = r.xMax() + pad, y1 = r.yMax() + pad;
    const Vector2 mid = r.center();
    const float hw = r.width * 0.5f, hh = r.height * 0.5f;
    const UiQuadMode mode = flat ? UiQuadMode::Flat : picture ? UiQuadMode::Picture : UiQuadMode::Shape;
    // Needs full opacity and no rounding, border, softness or picture, since each of those could
    // let the world show through. It is only ever switched on here, so one such panel is enough
    // for the frame.
    if (flat && c.a >= 0.999f && r.x <= 0.0f && r.y <= 0.0f && r.xMax() >= static_cast<float>(width_) &&
        r.yMax() >= static_cast<float>(height_))
        hidesWorld_ = true;
    const float m = static_cast<float>(mode);
    const uint32_t col = Pack(c);
    // Measured against the shape, not the padded quad, so the padding falls outside 0 to 1: with x
    // 10, width 100 and pad 1.5 the left edge gets u = -0.015. The zero-size check above keeps the
    // divisions valid.
    auto u = [&](float x) { return (x - r.x) / r.width; };
    auto v = [&](float y) { return (r.yMax() - y) / r.height; };
    Batch(mode, nullptr, picture);
    for (auto [x, y] : {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x1, y1}, std::pair{x0, y1}})
        vertices_.push_back({x, y, u(x), v(y), x - mid.x, y - mid.y, hw, hh, radius, border, soft, m, col});
    if (picture)
        ++counts_.pictures;
    else
        ++counts_.shapes;
}

// Screen y grows upward while v grows downward, so the lower corners take v1 and the upper ones
// v0. The shape fields stay 0.
void UiDrawList::AddGlyphQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                              uint32_t color, const Font* font) {
    const float mode = static_cast<float>(UiQuadMode::Glyph);
    Batch(UiQuadMode::Glyph, font, nullptr);
    vertices_.push_back({x0, y0, u0, v1, 0, 0, 0, 0, 0, 0, 0, mode, color});
    vertices_.push_back({x1, y0, u1, v1, 0, 0, 0, 0, 0, 0, 0, mode, color});
    vertices_.push_back({x1, y1, u1, v0, 0, 0, 0, 0, 0, 0, 0, mode, color});
    vertices_.push_back({x0, y1, u0, v0, 0, 0, 0, 0, 0, 0, 0, mode, color});
    ++counts_.glyphs;
}

void UiDrawList::AddImage(const UiNode& n, const Image& img, float alpha) {
    // Lengths without a direction scale by the smaller axis unit, while the shadow offset scales
    // per axis.
    const float u = std::min(n.unit.x, n.unit.y);
    const float radius = img.cornerRadius * u;
    // Added before the image so that it lies beneath. It fades with the image's own alpha but
    // ignores the state tint.
    if (img.shadowColor.a > 0.0f) {
        Color s = img.shadowColor;
        s.a *= alpha * img.color.a;
        Rect r = n.rect;
        r.x += img.shadowOffset.x * n.unit.x;
        r.y += img.shadowOffset.y * n.unit.y;
        AddShape(r, s, radius, 0.0f, std::max(1.0f, img.shadowSoftness * u), nullptr);
    }
    Color c = Mul(img.color, img.stateTint());
    c.a *= alpha;
    AddShape(n.rect, c, radius, img.borderWidth * u, 1.0f, img.sprite.get());
}

void UiDrawList::AddText(const UiNode& n, const Text& t, float alpha, bool caret) {
    const Font* f = t.font();
    if (!f || (t.text.empty() && !caret)) return;
    const float px = t.fontSize * n.unit.y;
    if (px < 1.0f) return;
    Text::Line lines[kMaxLines];
    const int count = Text::BreakLines(*f, t.text, px, t.wrap ? n.rect.width : 0.0f, lines, kMaxLines);
    const float lineH = f->LineHeight(px) * t.lineSpacing, asc = f->Ascent(px), desc = f->Descent(px);
    // The first line needs only its ascent and the last its descent, with full line steps between:
    // ascent 16, descent 4, line height 24 and three lines give 68.
    const float blockH = asc + desc + lineH * static_cast<float>(count - 1);
    const auto a = static_cast<int>(t.alignment);
    // The alignment counts row by row in threes: 5 gives column 2 and row 1, right and middle.
    const int col = a % 3, row = a / 3;  // 0: left / upper, 1: centre / middle, 2: right / lower
    const Rect& r = n.rect;
    const float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + blockH * 0.5f : r.yMin() + blockH;
    const int tier = Font::TierFor(px);
    const float s = px / static_cast<float>(Font::kTierPixels[tier]);
    const bool exact = std::fabs(s - 1.0f) < 0.01f;  // drawn pixel for pixel: keep glyphs on whole pixels
    const float iw = 1.0f / static_cast<float>(f->atlasWidth()),
                ih = 1.0f / static_cast<float>(f->atlasHeight());

    Rect ink;
    bool any = false;
    float caretX = 0, caretBase = 0;
    // Lays out the whole text once, shifted by dx and dy. It runs for the shadow first and then
    // for the text itself, and only the main run records the ink and the caret position, so the
    // shadow never widens the ink.
    auto pass = [&](float dx, float dy, Color c, bool main) {
        const uint32_t packed = Pack(c);
        for (int i = 0; i < count; ++i) {
            const Text::Line& line = lines[i];
            const float startX = col == 0   ? r.x
                                 : col == 1 ? r.center().x - line.width * 0.5f
                                            : r.xMax() - line.width;
            const float baseline = std::round(top - asc - lineH * static_cast<float>(i) + dy);
            float pen = std::round(startX + dx);
            uint32_t prev = 0;
            const std::string_view s8(t.text.data() + line.begin, line.end - line.begin);
            for (size_t k = 0; k < s8.size();) {
                uint32_t cp = NextCodePoint(s8, k);
                // Kerning depends on the letter before, so it moves the pen ahead of placing this
                // one. prev starts at 0 on each line, so no pair spans a line break.
                pen += f->Kerning(prev, cp, px);
                prev = cp;
                int drawn = tier;
                if (const Font::GlyphImage* g = f->Image(cp, tier, &drawn)) {
                    // A letter the tier lacks comes from a smaller one, scaled up.
                    const float gs = drawn == tier ? s : px / static_cast<float>(Font::kTierPixels[drawn]);
                    float x0 = pen + static_cast<float>(g->left) * gs;
                    float y1 = baseline + static_cast<float>(g->top) * gs;
                    // Only the left and top edges are rounded; the other two follow from the
                    // glyph's size, so rounding never stretches it.
                    if (exact && drawn == tier) x0 = std::round(x0), y1 = std::round(y1);
                    const float x1 = x0 + static_cast<float>(g->w) * gs,
                                y0 = y1 - static_cast<float>(g->h) * gs;
                    AddGlyphQuad(x0, y0, x1, y1, static_cast<float>(g->x) * iw, static_cast<float>(g->y) * ih,
                                 static_cast<float>(g->x + g->w) * iw, static_cast<float>(g->y + g->h) * ih,
                                 packed, f);
                    if (main) {
                        if (!any)
                            ink = {x0, y0, x1 - x0, y1 - y0};
                        else {
                            const float ix0 = std::min(ink.x, x0), iy0 = std::min(ink.y, y0);
                            ink = {ix0, iy0, std::max(ink.xMax(), x1) - ix0, std::max(ink.yMax(), y1) - iy0};
                        }
                        any = true;
                    }
                }
                // Outside the image test, so a character without an image still takes up its
                // width.
                pen += f->Advance(cp, px);
            }
            // After the last line the pen stands at the end of the text, which is where the caret
            // goes.
            if (main && i == count - 1) caretX = pen, caretBase = baseline;
        }
    };
    if (t.shadowColor.a > 0.0f) {
        Color sc = t.shadowColor;
        sc.a *= alpha * t.color.a;
        pass(t.shadowOffset.x * n.unit.x, t.shadowOffset.y * n.unit.y, sc, false);
    }
    Color c = Mul(t.color, t.stateTint());
    c.a *= alpha;
    pass(0, 0, c, true);
    if (any) ink_.push_back({&t, ink});
    if (caret) {
        // At least 2 pixels wide: 20-pixel text would give 1 and gets 2, 40-pixel text gets 3.
        const float w = std::max(2.0f, std::round(px * 0.07f));
        AddShape({caretX + 1.0f, caretBase - desc * 0.6f, w, asc * 0.95f + desc * 0.6f}, c, 0.0f, 0.0f, 1.0f,
                 nullptr);
    }
}

}  // namespace bexo
