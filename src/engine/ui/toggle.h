// An on/off switch of the interface; handlers hear every change of its value.
#pragma once

#include "engine/ui/selectable.h"

namespace bexo {

class Toggle : public Selectable {
public:
    /// Shown while the switch is on (the tick); optional.
    Ref<Graphic> graphic;
    /// Handlers are part of the screen's wiring, added when it is built.
    UiEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    /// Sets the value; handlers run when it changes.
    void SetIsOn(bool on);
    /// Sets the value without telling the handlers, as a screen does when it shows a stored setting.
    void SetIsOnWithoutNotify(bool on);
    /// A press of the switch by the player: flips it when it can be used.
    void Press() {
        if (IsInteractable()) SetIsOn(!isOn_);
    }
    void OnPointerClick() override { Press(); }
    void OnSubmit() override { Press(); }
    void OnEnable() override { ShowValue(); }
    void Start() override { ShowValue(); }  // the tick may be wired after the switch was enabled

private:
    void ShowValue();
    bool isOn_ = false;
};

}  // namespace bexo
