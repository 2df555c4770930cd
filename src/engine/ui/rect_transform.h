// The rectangle of an interface element, placed against its parent's rectangle by anchors, a pivot, an
// offset and a size. Canvas units; y up, as touches are. The Transform beside it still owns the
// hierarchy, and its local x/y scale grows the rectangle about the pivot (a pulsing label).
#pragma once

#include "engine/core/math.h"
#include "engine/scene/scene.h"

namespace bexo {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: the lower left corner

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 size() const { return {width, height}; }
    /// Edges included on the low side, excluded on the high side, so neighbours never share a point.
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    /// Of the pivot, from the point the anchors fix in the parent.
    Vector2 anchoredPosition;
    /// What the rectangle adds to the span between its anchors (its size, when the anchors meet).
    Vector2 sizeDelta{100.0f, 100.0f};

    /// The rectangle inside `parent` (in pixels) when one canvas unit is `unit` pixels across and up; the
    /// object's own local scale is applied on top, about the pivot.
    Rect Place(const Rect& parent, Vector2 unit) const;

    /// Anchors and edges at once: the corners sit `offsetMin` and `offsetMax` from the anchor points.
    void SetOffsets(Vector2 offsetMin, Vector2 offsetMax);
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    /// Fills the parent, inset by the given margins.
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

    /// Where the last layout (hit-testing or drawing) put it, in screen pixels from the bottom left.
    const Rect& screenRect() const { return screenRect_; }
    void SetScreenRect(const Rect& r) { screenRect_ = r; }

private:
    Rect screenRect_;
};

}  // namespace bexo
