/*
 * Turns anchors, pivot, size and position into a rectangle within a parent, and converts between
 * that form and edge offsets. Place works from the stored fields; SetOffsets and Stretch write
 * them.
 */
#include "engine/ui/rect_transform.h"

namespace bexo {

Rect RectTransform::Place(const Rect& parent, Vector2 unit) const {
    const float ax0 = parent.x + anchorMin.x * parent.width, ay0 = parent.y + anchorMin.y * parent.height;
    const float ax1 = parent.x + anchorMax.x * parent.width, ay1 = parent.y + anchorMax.y * parent.height;
    // The size is added to the anchor span: anchors 0 and 1 in a 200-wide parent with sizeDelta
    // -20 and unit 1 give 180.
    const float w = (ax1 - ax0) + sizeDelta.x * unit.x, h = (ay1 - ay0) + sizeDelta.y * unit.y;
    // The pivot sits at its own fraction of the span between the anchors, moved by anchoredPosition.
    const float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x * unit.x;
    const float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y * unit.y;
    Vector3 s = transform()->localScale();
    const float sw = w * s.x, sh = h * s.y;
    // Subtracting the scaled size keeps the pivot point fixed under scaling.
    return {px - sw * pivot.x, py - sh * pivot.y, sw, sh};
}

void RectTransform::SetOffsets(Vector2 offMin, Vector2 offMax) {
    sizeDelta = offMax - offMin;
    anchoredPosition = {offMin.x + sizeDelta.x * pivot.x, offMin.y + sizeDelta.y * pivot.y};
}

Vector2 RectTransform::offsetMin() const {
    return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}

Vector2 RectTransform::offsetMax() const {
    return offsetMin() + sizeDelta;
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    // Right and top are insets, so they are negated into offsets from the upper anchors.
    SetOffsets({left, bottom}, {-right, -top});
}

}  // namespace bexo
