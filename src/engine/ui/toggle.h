// An on/off switch of the interface; handlers hear every change of its value.
#pragma once

#include <functional>
#include <vector>

#include "engine/scene/scene.h"

namespace bexo {

class Toggle : public Component {
public:
    bool interactable = true;

    bool isOn() const { return isOn_; }
    /// Sets the value; handlers run when it changes.
    void SetIsOn(bool on);
    /// Sets the value without telling the handlers, as a screen does when it shows a stored setting.
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
    /// A press of the switch by the player: flips it when interactable.
    void Press() {
        if (interactable) SetIsOn(!isOn_);
    }
    /// Handlers are part of the screen's wiring, added when it is built.
    std::vector<std::function<void(bool)>> onValueChanged;

private:
    bool isOn_ = false;
};

}  // namespace bexo
