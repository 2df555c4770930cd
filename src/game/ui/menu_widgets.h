// Small scripts the menu screens are wired with: a switch that starts from a stored setting, a slider
// that shows its value, a button enabled with its screen, an animation started after a wait, and the
// settings shutter.
#pragma once

#include <string>

#include "engine/scene/scene.h"
#include "engine/time/routine.h"

namespace bexo {

class Animator;
class Button;
class Slider;
class Text;
class Toggle;

/// When first started, switches `toggle` on if the boolean setting `key` equals `onValue`; otherwise the
/// switch stays as the screen set it.
class InitToggle : public Component {
public:
    std::string key;
    bool onValue = true;
    Ref<Toggle> toggle;
    void Start() override;
};

/// While enabled, `text` shows the slider's value as "1,234.50 unit".
class SliderWithValue : public Component {
public:
    Ref<Slider> slider;
    Ref<Text> text;
    std::string unit;

    void OnEnable() override;
    /// Takes out its own handler; the slider's other handlers stay.
    void OnDisable() override;
    /// The value with grouped thousands and two decimals, a blank, then the unit.
    static std::string Format(float value, const std::string& unit);

private:
    void Show(float value);
    int listener_ = -1;
};

/// Enables `button` whenever it is enabled itself.
class EnableButtonOnShow : public Component {
public:
    Ref<Button> button;
    void OnEnable() override;
};

/// When enabled: after `when` seconds (scaled) enables `whichAnimator`; with `willRepeat`, lets its current
/// clip play out, disables it, waits `waitBeforeRepeating`, and starts over.
class EnableAnimationAfter : public Component {
public:
    Ref<Animator> whichAnimator;
    float when = 1.0f;
    bool willRepeat = false;
    float waitBeforeRepeating = 1.0f;
    void OnEnable() override;

private:
    Routine Run();
};

/// The shutter over the settings panel, bound to a switch: down while it is on, up while it is off.
class ButtonAnimation : public Component {
public:
    Ref<Animator> Sutter;
    void Start() override;
    void ToggleSettings(const Toggle* toggle);
};

}  // namespace bexo
