// What an interface element shows: a panel or picture (Image) or a label (Text). Both are tinted by
// the state of the selectable that targets them and faded by the canvas groups above them.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "engine/ui/font.h"
#include "engine/ui/rect_transform.h"

namespace bexo {

class Graphic : public Component {
public:
    Color color = Color::white();
    /// Pointers stop at it (and reach the selectable it belongs to); off for decoration.
    bool raycastTarget = true;

    /// Laid over `color` by the selectable that targets it (pressed, highlighted, disabled...).
    Color stateTint() const { return stateTint_; }
    void SetStateTint(Color c) { stateTint_ = c; }
    /// Where the last layout put it, in screen pixels from the bottom left.
    const Rect& screenRect() const { return screenRect_; }
    void SetScreenRect(const Rect& r) { screenRect_ = r; }

private:
    Color stateTint_ = Color::white();
    Rect screenRect_;
};

/// A rectangle of colour, optionally rounded, outlined, shadowed or filled with a picture.
class Image : public Graphic {
public:
    TextureHandle sprite;
    /// Canvas units; clamped to half the shorter side (a pill, a circle).
    float cornerRadius = 0.0f;
    /// 0 fills the shape; above 0 draws only an outline this wide (canvas units).
    float borderWidth = 0.0f;
    /// A soft shadow under the shape; none while its alpha is 0.
    Color shadowColor = Color::clear();
    Vector2 shadowOffset{0.0f, -6.0f};
    float shadowSoftness = 14.0f;
};

enum class TextAnchor : uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

/// A label in the interface font.
class Text : public Graphic {
public:
    Text() {
        text.reserve(31);  // numbers and short labels are rewritten in place
        raycastTarget = false;
    }
    Text(const Text&) = default;

    std::string text;
    /// Canvas units to the em.
    float fontSize = 32.0f;
    FontStyle fontStyle = FontStyle::Bold;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    /// Breaks lines at blanks to stay inside the rectangle's width; explicit line breaks always count.
    bool wrap = false;
    float lineSpacing = 1.0f;
    /// A copy drawn underneath, offset (canvas units); none while its alpha is 0.
    Color shadowColor = Color::clear();
    Vector2 shadowOffset{2.0f, -2.0f};

    /// Replaces the text; no allocation while it fits the room already kept.
    void SetText(std::string_view s) { text.assign(s.data(), s.size()); }
    /// Writes a whole number and then `suffix` ("1234 m") without allocating.
    void SetNumber(long long value, std::string_view suffix = {});

    /// The font it is drawn in; null when none could be loaded.
    const Font* font() const { return Font::Get(fontStyle); }
    /// The width of its widest line when nothing wraps, in canvas units; 0 without a font.
    float preferredWidth() const;

    struct Line {
        uint32_t begin = 0, end = 0;  // bytes of `text`, the line break and trailing blank left out
        float width = 0;              // pixels, at the size asked for
    };
    /// Splits `s` into lines for `px`-pixel text no wider than `maxWidth` pixels (0: only at line
    /// breaks); writes at most `maxLines` and returns how many it wrote.
    static int BreakLines(const Font& font, std::string_view s, float px, float maxWidth, Line* out,
                          int maxLines);
};

}  // namespace bexo
