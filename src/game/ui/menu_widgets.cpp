/*
 * Small independent scripts for menu objects, which share no state with one another. Most act in
 * OnEnable or Start on the widget they refer to and do nothing when that reference is empty. The
 * slider script also listens for changes while enabled, and the animation script runs a coroutine
 * that can loop.
 */
#include "game/ui/menu_widgets.h"

#include <cmath>
#include <cstdio>

#include "engine/anim/animator.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"

namespace bexo {

void InitToggle::Start() {
    Toggle* t = toggle.get();
    if (!t || key.empty()) return;
    // Booleans are stored as 0 and 1; a missing setting never matches.
    if (!PlayerPrefs::HasKey(key)) return;
    if ((PlayerPrefs::GetInt(key, 0) != 0) == onValue) t->SetIsOn(true);
}

std::string SliderWithValue::Format(float value, const std::string& unit) {
    if (!std::isfinite(value)) return unit.empty() ? std::string("-") : "- " + unit;
    // Rounded before the sign is taken, so -0.001 comes out as "0.00" and not "-0.00".
    const double rounded = std::round(static_cast<double>(value) * 100.0) / 100.0;
    const bool negative = rounded < 0.0;
    const double magnitude = std::fabs(rounded);
    // The largest float has 39 digits before the point, so the text fits with room to spare.
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.2f", magnitude);
    const std::string whole(digits, std::string(digits).find('.'));
    std::string out = negative ? "-" : "";
    for (size_t i = 0; i < whole.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: in 1234 that is
        // before the 2, giving "1,234".
        if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
        out += whole[i];
    }
    out += std::string(digits).substr(whole.size());
    out += ' ';
    out += unit;
    return out;
}

void SliderWithValue::OnEnable() {
    Slider* s = slider.get();
    if (!s) return;
    listener_ = s->onValueChanged.AddListener(this, &SliderWithValue::Show);
    // The listener reports changes only, so the present value is written once by hand.
    Show(s->value());
}

void SliderWithValue::OnDisable() {
    if (Slider* s = slider.get(); s && listener_ >= 0) s->onValueChanged.RemoveListener(listener_);
    listener_ = -1;
}

void SliderWithValue::Show(float value) {
    if (Text* t = text.get()) t->SetText(Format(value, unit));
}

void EnableButtonOnShow::OnEnable() {
    if (Button* b = button.get()) b->SetEnabled(true);
}

void EnableAnimationAfter::OnEnable() {
    StartCoroutine(Run());
}

Routine EnableAnimationAfter::Run() {
    do {
        co_await WaitForSeconds(when);
        Animator* a = whichAnimator.get();
        if (!a) co_return;
        a->SetEnabled(true);
        if (!willRepeat) co_return;
        co_await WaitForSeconds(a->GetCurrentAnimatorStateInfo().length);
        // Checked again because the animator may have been destroyed while its clip played.
        if (Animator* still = whichAnimator.get()) still->SetEnabled(false);
        co_await WaitForSeconds(waitBeforeRepeating);
    } while (whichAnimator);
}

void ButtonAnimation::Start() {
    Sutter = GetComponent<Animator>();
}

void ButtonAnimation::ToggleSettings(const Toggle* toggle) {
    // A null toggle counts as off.
    if (Animator* a = Sutter.get()) a->SetBool("COME", toggle && toggle->isOn());
}

}  // namespace bexo
