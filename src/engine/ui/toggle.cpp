#include "engine/ui/toggle.h"

namespace bexo {

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    // A copy, so a handler may rewire the switch while it is told.
    auto handlers = onValueChanged;
    for (auto& h : handlers)
        if (h) h(on);
}

}  // namespace bexo
