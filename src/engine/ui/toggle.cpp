/*
 * Holds the switch's value and updates the tick before handlers run, so they see the new state
 * shown.
 */
#include "engine/ui/toggle.h"

namespace bexo {

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    ShowValue();
    onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowValue();
}

void Toggle::ShowValue() {
    if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
}

}  // namespace bexo
