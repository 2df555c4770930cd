// A value between two bounds, set by dragging along the bar or by the left and right keys while the
// slider is selected.
#pragma once

#include "engine/ui/selectable.h"

namespace bexo {

class Slider : public Selectable {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    /// One key press moves the value by this share of the range (at least 1 with whole numbers).
    float keyStep = 0.1f;
    /// Its right edge follows the value (the filled part of the bar); optional.
    Ref<RectTransform> fillRect;
    /// Its anchors follow the value (the knob); optional.
    Ref<RectTransform> handleRect;
    UiEvent<float> onValueChanged;

    float value() const { return value_; }
    /// Clamped to the bounds (and rounded with whole numbers); handlers run when it changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    /// 0 at minValue, 1 at maxValue.
    float normalizedValue() const;
    void SetNormalizedValue(float t) {
        SetValue(Mathf::LerpUnclamped(minValue, maxValue, Mathf::Clamp01(t)));
    }

    void OnEnable() override { UpdateVisuals(); }
    void OnPointerDown(Vector2 p) override;
    void OnDrag(Vector2 p) override;
    bool OnMove(MoveDirection dir) override;
    /// Puts the fill and the knob where the value is.
    void UpdateVisuals();

private:
    float Clamp(float v) const;
    void FromPointer(Vector2 p);
    float value_ = 0.0f;
};

}  // namespace bexo
