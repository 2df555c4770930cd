/*
 * Turns pointer positions and key steps into a value within two bounds. Both end in SetValue,
 * which moves the fill and knob before it calls the handlers, so a handler finds the slider
 * already up to date.
 */
#include "engine/ui/slider.h"

#include <cmath>

namespace bexo {

float Slider::Clamp(float v) const {
    // The bounds may run backwards, as from 10 to 0, so they are sorted before clamping.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = Mathf::Clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
    v = Clamp(v);
    if (v == value_) return;
    value_ = v;
    UpdateVisuals();
    onValueChanged.Invoke(v);
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamp(v);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    return Mathf::InverseLerp(minValue, maxValue, value_);
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    if (RectTransform* f = fillRect.get()) {
        f->anchorMin.x = 0.0f;
        f->anchorMax.x = t;
    }
    if (RectTransform* h = handleRect.get()) h->anchorMin.x = h->anchorMax.x = t;
}

void Slider::FromPointer(Vector2 p) {
    if (!IsInteractable() || screenRect_.width <= 0) return;
    SetNormalizedValue((p.x - screenRect_.x) / screenRect_.width);
}

void Slider::OnPointerDown(Vector2 p) {
    Selectable::OnPointerDown(p);
    FromPointer(p);
}

void Slider::OnDrag(Vector2 p) {
    FromPointer(p);
}

bool Slider::OnMove(MoveDirection dir) {
    if (dir.x == 0) return false;  // up and down move the selection on
    if (!IsInteractable()) return true;
    float step = std::fabs(maxValue - minValue) * keyStep;
    // With a range of 3 and a keyStep of 0.1 the step of 0.3 rounds to 0, so it is raised to 1.
    if (wholeNumbers) step = std::max(1.0f, std::round(step));
    SetValue(value_ + (maxValue >= minValue ? 1.0f : -1.0f) * static_cast<float>(dir.x) * step);
    return true;
}

}  // namespace bexo
